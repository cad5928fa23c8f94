#pragma once

class QWidget;

class TextEditorHelper {
public:
    // Whenever the field gains focus, its selection becomes a caret after the last character.
    // Works on QLineEdit, QTextEdit and QPlainTextEdit, for the life of the field.
    static void resetSelectOnFocus(QWidget* field);
};
