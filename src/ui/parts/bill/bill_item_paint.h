#pragma once

#include "ui/parts/bill/bill_item_logic.h"

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <functional>

class QPainter;
class QWidget;

// The painted bill row, group header and the two read-only rows. One painter for both hosts: the
// list delegate and the one-row widget.
namespace bill_item_paint {

// The frame of one row: corners, divider and ink.
struct RowFrame {
    bool roundTop = false;
    bool roundBottom = false;
    bool withDivider = true;
    bool canClick = true;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
};

// A picture at a logical size; a null image while it is not in memory (the host asks for it and
// repaints when it arrives).
using ImageSource = std::function<QImage(const QString& url, QSize logicalSize)>;

struct PaintEnv {
    const QWidget* context = nullptr;
    ImageSource image;
};

// Where the prefix (check box, icon or dot) of a row sits.
QRect prefixBox(const QRect& card, const BillRowContent& c);

// Heights depend on the content's lines only, never on the display switches.
int rowHeight(const BillRowLines& l);
inline int rowHeight(const BillRowContent& c) { return rowHeight(c.lines()); }
void paintRow(QPainter& p, const QRect& card, const BillRowContent& c, const RowFrame& f, const PaintEnv& env);

inline constexpr int kGroupTopMargin = 12;
int groupHeaderHeight(const bill_item_logic::GroupHeaderContent& g, int topMargin = kGroupTopMargin);
void paintGroupHeader(QPainter& p, const QRect& rect, const bill_item_logic::GroupHeaderContent& g, int topMargin,
                      bool hovered);

// The red strip of a row that has neither a bill nor a group.
void paintDataError(QPainter& p, const QRect& rect);
int dataErrorHeight();

int importRowHeight(const bill_item_logic::SpecialRowContent& c);
void paintImportRow(QPainter& p, const QRect& rect, const bill_item_logic::SpecialRowContent& c, bool roundBottom,
                    const PaintEnv& env);
int installmentRowHeight(const bill_item_logic::SpecialRowContent& c);
void paintInstallmentRow(QPainter& p, const QRect& rect, const bill_item_logic::SpecialRowContent& c,
                         const PaintEnv& env);

// The category icon of a bill row (the category's picture while icons are on, else the type dot).
void paintCategoryIcon(QPainter& p, const QRect& box, const Bill& bill, bool showIcon, const PaintEnv& env);
// The round check box of selection rows in box.
void paintCheckBox(QPainter& p, const QRect& box, bool checked);
// The dot in the colour of a bill type, centred in box.
void paintTypeDot(QPainter& p, const QRect& box, int billType, const QWidget* context);

// The line of book label, flag label and tags of a row.
void paintLabelLine(QPainter& p, const QRect& line, const BillRowContent& c);
// A picture address in a box with rounded corners, cover fit; a faint box until it is loaded.
void paintPicture(QPainter& p, const QRect& box, const QString& url, int radius, const PaintEnv& env);
// The thumbnail of an image key (its small address) in a size-by-size box with rounded corners.
void paintThumbnail(QPainter& p, const QRect& box, const QString& key, int radius, const PaintEnv& env);

} // namespace bill_item_paint
