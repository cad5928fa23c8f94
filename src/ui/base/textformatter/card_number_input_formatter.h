#pragma once

#include "ui/base/textformatter/text_input_formatter.h"

// Card numbers: only digits stay, shown in groups of four from the left with one space between.
class CardNumberInputFormatter : public TextInputFormatter {
public:
    // The digits of the text, grouped.
    static QString format(const QString& text);
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
    // Off: edits pass unchanged (a field whose kind of number changes).
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    bool _enabled = true;
};
