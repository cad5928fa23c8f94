#pragma once

// The sizes every screen takes its layout from: spacing, corner radii and font sizes, in logical
// pixels. Screens use these names, never bare numbers.
namespace metrics {

// Spacing steps: gaps between controls and the padding inside cards, rows and sheets.
namespace space {
inline constexpr int none = 0;
inline constexpr int hair = 2; // between a text and its subtitle
inline constexpr int xs = 4;
inline constexpr int xsPlus = 6; // a button's vertical padding
inline constexpr int s = 8;
inline constexpr int m = 12;
inline constexpr int l = 16; // the page edge
inline constexpr int xl = 24;
inline constexpr int xxl = 32;
inline constexpr int rowVertical = 10;    // above and below the text of an option row
inline constexpr int dialogVertical = 20; // above and below a dialog's content
inline constexpr int dialogInset = 40;    // between a dialog and the window's sides
} // namespace space

// Corner radii.
namespace radius {
inline constexpr int s = 4;  // input fields
inline constexpr int m = 8;  // cards, options, buttons
inline constexpr int l = 12; // sheets and dialogs
} // namespace radius

// Font sizes.
namespace font {
inline constexpr double caption = 12;    // small body, hints
inline constexpr double chartLabel = 10; // chart axis titles and value labels
inline constexpr double body = 14;
inline constexpr double title = 15;
inline constexpr double titleLarge = 16;
inline constexpr double headline = 20;
} // namespace font

// Fixed sizes of kit parts.
namespace size {
inline constexpr int divider = 1;         // a line's box; the line itself is the theme's thickness
inline constexpr int icon = 20;           // icons in buttons and rows
inline constexpr int iconLarge = 24;      // app-bar icons
inline constexpr int spinner = 10;        // radius of the small activity indicator
inline constexpr int spinnerBox = 32;     // the box a list sheet centres it in
inline constexpr int row = 48;            // a one-line list row
inline constexpr int rowTwoLine = 56;     // a row with a subtitle
inline constexpr int groupHeader = 36;    // the header of a group of rows
inline constexpr int minSheetWidth = 320; // a sheet shown as a dialog
inline constexpr int minSheetHeight = 120;
inline constexpr int dialogWidth = 400;
inline constexpr int toastBottom = 80;
inline constexpr int fab = 56;        // the floating add button
inline constexpr int pillButton = 36; // a rounded sheet button's height
} // namespace size

} // namespace metrics
