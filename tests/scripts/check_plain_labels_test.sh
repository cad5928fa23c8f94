#!/usr/bin/env bash
# The label check passes on labels of literals and messages, labels that set their format and the
# kit's themed labels, and fails, naming file and line, on a label given a remark, a name or a
# server message while Qt guesses its format.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/clean" "$tmp/bare"
cat > "$tmp/clean/clean.cpp" <<'CPP'
QWidget* build(const Bill& b, QWidget* parent) {
    auto* title = new QLabel(S::of().bill_detail());
    auto* dash = new QLabel(QStringLiteral(" ~ "), parent);
    auto* count = new QLabel;
    count->setText(QString::number(3));
    auto* remark = new QLabel(b.remark);
    remark->setTextFormat(Qt::PlainText);
    auto* link = new QLabel;
    link->setTextFormat(Qt::RichText);
    link->setText(QStringLiteral("<u>%1</u>").arg(b.remark.toHtmlEscaped()));
    auto* frame = new QLabel(this);
    QLabel* name = themedLabel(b.userName, f);
    // auto* old = new QLabel(b.remark);
    const char* text = "new QLabel(b.remark)";
    return title;
}
Row::Row(const QString& em) {
    _message = new QLabel;
    _message->setTextFormat(Qt::PlainText);
}
void Row::show(const QString& em) { _message->setText(em); }
CPP
cat > "$tmp/bare/bare.cpp" <<'CPP'
QLabel* label(const QString& text) {
    auto* l = new QLabel(text);
    return l;
}
Sheet::Sheet(const Bill& b) {
    _value = new QLabel;
    layout()->addWidget(new QLabel(b.category->name.value_or(QString())));
}
void Sheet::fill(const Book& book) { _value->setText(*book.name); }
void toast(const QString& em, QWidget* win) {
    QLabel shown(em, win);
    auto* other = new QLabel;
    other->setTextFormat(Qt::PlainText);
}
void later(const QString& em) {
    auto* other = new QLabel;
    other->setText(em);
}
CPP
fail=0
"$root/scripts/check-plain-labels" "$tmp/clean" 2> "$tmp/err" || { echo "FAIL: clean files refused"; cat "$tmp/err"; fail=1; }
if "$root/scripts/check-plain-labels" "$tmp/clean" "$tmp/bare" 2> "$tmp/err"; then
  echo "FAIL: labels guessing their format passed"; fail=1
fi
for line in 2 6 7 11 16; do
  grep -q "bare/bare.cpp:$line:" "$tmp/err" || { echo "FAIL: line $line not named"; fail=1; }
done
[ "$(grep -c 'bare/bare.cpp' "$tmp/err")" = 5 ] || { echo "FAIL: not exactly five places"; fail=1; }
[ $fail = 0 ] || cat "$tmp/err"
exit $fail
