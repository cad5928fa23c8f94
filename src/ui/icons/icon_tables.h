#pragma once

// Tables generated at build time from the icon font's code points and asset_icons.json.
namespace icon_tables {

struct GlyphEntry {
    const char* name;
    unsigned codePoint;
};

// One asset name: a glyph of the icon font (or an SVG of our own under :/assets/svg/), the colour
// role it is drawn in ("own": the picture's own colours; "#RRGGBB": a fixed colour) and its size.
struct AssetEntry {
    const char* name;
    const char* glyph;
    const char* svg;
    const char* role;
    int size;
};

extern const GlyphEntry kGlyphs[]; // sorted by name
extern const int kGlyphCount;
extern const AssetEntry kAssets[]; // sorted by name
extern const int kAssetCount;

} // namespace icon_tables
