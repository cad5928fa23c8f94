#pragma once

// The compiled message tables (written by tools/msggen from src/generated/data).

namespace l10n {

// One text of a table. In a text with values, the code unit 0x10 + n stands for value n (1..15).
struct MessageEntry {
    unsigned short key;    // index into kMessageKeys
    unsigned short length; // in UTF-16 code units
    unsigned int offset;   // where the text starts in its table's text
};

struct MessageTableData {
    const char* localeName;
    const MessageEntry* entries; // ascending by key
    const char16_t* text;        // the texts of all entries, one after the other
    int count;

    const char16_t* textOf(const MessageEntry& e) const { return text + e.offset; }
};

extern const int kMessageKeyCount;
extern const char* const kMessageKeys[];        // ascending, code unit by code unit
extern const unsigned char kMessageArity[];     // number of values each key takes
extern const MessageTableData kMessageTables[]; // en (every key, in key order), zh_CN, zh_HK, zh_TW
extern const int kMessageTableCount;

} // namespace l10n
