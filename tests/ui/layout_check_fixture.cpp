#include "layout_check_fixture.h"

#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/zv_checkbox.h"
#include "ui/widget/zv_switch_widget.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstdlib>

namespace layout_check_impl {

QString nameOf(const QWidget* w) {
    const QString name = w->objectName();
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!name.isEmpty()) s += QLatin1Char('#') + name;
    return s;
}

QRect inWindow(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

bool shown(const QWidget* w, const QWidget* window) {
    return w->isVisible() && w->isVisibleTo(window) && !w->size().isEmpty();
}

// Inside the viewport of a scroll area: it may be scrolled out of sight.
bool scrolled(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const QWidget* gp = p->parentWidget();
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(gp); area && area->viewport() == p) return true;
    }
    return false;
}

bool isControl(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || l->pixmap().isNull() == false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

bool hasSizeHintContract(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QString shownText(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return {}; // laid out by the label's document
        return l->text();
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().isEmpty() ? e->placeholderText() : e->text();
    return {};
}

// Whether some glyph of the text comes out as the empty glyph (index 0) of the font that the
// fallback chain chose for it: no installed font has it.
bool hasMissingGlyph(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {}
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 g : run.glyphIndexes())
            if (g == 0) return true;
    return false;
}

// The characters of the text that no installed font draws.
QString missingGlyphs(const QString& text, const QFont& font) {
    QString plain = text;
    plain.remove(QLatin1Char('&')); // mnemonics
    for (QChar& c : plain)
        if (c.isSpace()) c = QLatin1Char(' ');
    if (!hasMissingGlyph(plain, font)) return {};
    QStringList missing;
    for (char32_t u : plain.toUcs4()) {
        const QString one = QString::fromUcs4(&u, 1);
        if (!QChar::isSpace(u) && hasMissingGlyph(one, font))
            missing << QStringLiteral("U+%1").arg(quint32(u), 4, 16, QLatin1Char('0')).toUpper();
    }
    return missing.isEmpty() ? QStringLiteral("a glyph") : missing.join(QLatin1Char(' '));
}

// A label's text that is wider (or, wrapped, taller) than the label, and not already elided.
QString cutText(const QLabel* l) {
    const QString text = shownText(l);
    if (text.isEmpty()) return {};
    const QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    if (l->wordWrap()) {
        const QRect need =
            fm.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap | int(l->alignment()), text);
        if (need.height() > r.height() + 1)
            return QStringLiteral("needs %1 px of height, has %2").arg(need.height()).arg(r.height());
        return {};
    }
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    if (width > r.width() + 1) return QStringLiteral("needs %1 px of width, has %2").arg(width).arg(r.width());
    if (fm.height() * lines > r.height() + 2)
        return QStringLiteral("needs %1 px of height, has %2").arg(fm.height() * lines).arg(r.height());
    return {};
}

// A vertically scrolled area that cannot scroll sideways whose content is wider than its
// viewport: the part past the right edge can never be seen. Areas that scroll sideways only
// (strips of chips or pictures) are left alone.
QString overflow(const QScrollArea* area) {
    const QWidget* content = area->widget();
    if (!content || content->isHidden()) return {};
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
        area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        return {};
    const int room = area->viewport()->width();
    if (content->width() <= room + 1) return {};
    return QStringLiteral("content %1 is %2 px wide in a viewport of %3 that cannot scroll sideways")
        .arg(nameOf(content))
        .arg(content->width())
        .arg(room);
}

// A horizontal scroll bar the user can see in an area that also scrolls down: the page scrolls
// sideways. Strips that scroll sideways only, and areas marked "scrollsSideways", are left alone.
QString sideways(const QAbstractScrollArea* area) {
    const QScrollBar* bar = area->horizontalScrollBar();
    if (!bar || !bar->isVisible() || bar->maximum() <= 0) return {};
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || area->property("scrollsSideways").toBool())
        return {};
    return QStringLiteral("scrolls %1 px sideways").arg(bar->maximum());
}

// An amount: digits with signs, separators, spaces and currency symbols, and nothing else.
bool amountLike(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!(c.isSpace() || c.category() == QChar::Symbol_Currency || QStringLiteral("+-−.,").contains(c)))
            return false;
    }
    return digit;
}

// A text cut short that loses an amount it holds ("Available: 2000.00" shown as "Available: 20…").
bool losesAnAmount(const QString& full, const QString& shown) {
    static const QRegularExpression amount(QStringLiteral("\\d[\\d,]*\\.\\d+"));
    for (auto it = amount.globalMatch(full); it.hasNext();)
        if (!shown.contains(it.next().captured())) return true;
    return false;
}

// What a screen reader says for it.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (a && a->isValid() && a->object() == w) return a->text(QAccessible::Name).trimmed();
    // Qt's cache can hand back the interface of a widget that lived at this address before
    // (made while it was going away); name the widget from its own texts then.
    if (!w->accessibleName().trimmed().isEmpty()) return w->accessibleName().trimmed();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().remove(QLatin1Char('&')).trimmed();
    return {};
}

bool isReachableControl(const QWidget* w) {
    if (!w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// A button Enter presses: the kit's pressable base, a push button that is a default, or a Qt button
// given the kit's Enter handling.
bool pressedByEnter(const QAbstractButton* b) {
    if (qobject_cast<const PressableWidget*>(b) || b->property("kitPressOnEnter").toBool()) return true;
    auto* push = qobject_cast<const QPushButton*>(b);
    return push && (push->autoDefault() || push->isDefault());
}

// A button that shows no text of its own and is the size of an icon; switches and check boxes
// are named by the row they stand in.
bool iconOnly(const QWidget* w) {
    auto* b = qobject_cast<const QAbstractButton*>(w);
    if (!b || b->isCheckable() || qobject_cast<const ZVSwitchWidget*>(w) || qobject_cast<const ZVCheckBox*>(w))
        return false;
    if (!b->text().trimmed().isEmpty() || std::max(w->width(), w->height()) > 56) return false;
    const QList<QLabel*> labels = w->findChildren<QLabel*>();
    return std::none_of(labels.begin(), labels.end(),
                        [](const QLabel* l) { return l->isVisible() && !l->text().trimmed().isEmpty(); });
}

void walk(QWidget* w, QWidget* window, QList<layoutcheck::Fault>& out) {
    const QRect area = window->rect();
    QList<QWidget*> controls;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || !shown(c, window)) continue;
        const QRect r = inWindow(c, window);
        if (!scrolled(c, window) && !area.contains(r))
            out << layoutcheck::Fault{"outside", nameOf(c),
                                      QStringLiteral("lies at %1,%2 %3x%4 in a window of %5x%6")
                                          .arg(r.x())
                                          .arg(r.y())
                                          .arg(r.width())
                                          .arg(r.height())
                                          .arg(area.width())
                                          .arg(area.height()),
                                      r};
        // A text or control that runs past the edge of the widget holding it is cut off there.
        if (w != window && isControl(c) && !scrolled(c, window) && !c->property("layoutCheckOverlay").toBool()) {
            const QRect inParent = c->geometry(), room = w->rect();
            if (!room.adjusted(-1, -1, 1, 1).contains(inParent))
                out << layoutcheck::Fault{"clipped", nameOf(c),
                                          QStringLiteral("reaches %1,%2 %3x%4 in %5 of %6x%7")
                                              .arg(inParent.x())
                                              .arg(inParent.y())
                                              .arg(inParent.width())
                                              .arg(inParent.height())
                                              .arg(nameOf(w))
                                              .arg(room.width())
                                              .arg(room.height()),
                                          r};
        }
        if (auto* area = qobject_cast<QScrollArea*>(c)) {
            const QString over = overflow(area);
            if (!over.isEmpty()) out << layoutcheck::Fault{"overflow", nameOf(c), over, r};
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(c)) {
            const QString side = sideways(area);
            if (!side.isEmpty()) out << layoutcheck::Fault{"sideways", nameOf(c), side, r};
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            const QString cut = cutText(l);
            if (!cut.isEmpty())
                out << layoutcheck::Fault{"cut", nameOf(c), QStringLiteral("\"%1\" %2").arg(l->text(), cut), r};
        }
        if (auto* e = qobject_cast<ElidedLabel*>(c);
            e && e->isElided() && (amountLike(e->fullText()) || losesAnAmount(e->fullText(), e->text())))
            out << layoutcheck::Fault{"amount", nameOf(c),
                                      QStringLiteral("\"%1\" is shown as \"%2\"").arg(e->fullText(), e->text()), r};
        if (isReachableControl(c)) {
            if (accessibleName(c).isEmpty())
                out << layoutcheck::Fault{"unnamed", nameOf(c),
                                          QStringLiteral("in %1 is reached by Tab but has no name").arg(nameOf(w)), r};
            else if (iconOnly(c) && c->toolTip().trimmed().isEmpty())
                out << layoutcheck::Fault{
                    "tooltip", nameOf(c),
                    QStringLiteral("\"%1\" shows only an icon and has no tooltip").arg(accessibleName(c)), r};
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && !pressedByEnter(b))
                out << layoutcheck::Fault{
                    "keys", nameOf(c),
                    QStringLiteral("\"%1\" is reached by Tab but Enter does not press it").arg(accessibleName(c)), r};
        }
        const QString text = shownText(c);
        if (!text.isEmpty()) {
            const QString missing = missingGlyphs(text, c->font());
            if (!missing.isEmpty())
                out << layoutcheck::Fault{"glyph", nameOf(c), QStringLiteral("\"%1\" lacks %2").arg(text, missing), r};
        }
        if (hasSizeHintContract(c)) {
            const QSize min = c->minimumSizeHint();
            if ((min.width() > 0 && c->width() < min.width()) || (min.height() > 0 && c->height() < min.height()))
                out << layoutcheck::Fault{"squeezed", nameOf(c),
                                          QStringLiteral("%1x%2 below its minimum %3x%4")
                                              .arg(c->width())
                                              .arg(c->height())
                                              .arg(min.width())
                                              .arg(min.height()),
                                          r};
        }
        if (isControl(c) && !c->property("layoutCheckOverlay").toBool()) controls << c;
        walk(c, window, out);
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect a = controls.at(i)->geometry(), b = controls.at(j)->geometry();
            const QRect both = a.intersected(b);
            if (both.width() > 1 && both.height() > 1)
                out << layoutcheck::Fault{"overlap", nameOf(controls.at(i)),
                                          QStringLiteral("overlaps %1 by %2x%3")
                                              .arg(nameOf(controls.at(j)))
                                              .arg(both.width())
                                              .arg(both.height()),
                                          QRect(w->mapTo(window, both.topLeft()), both.size())};
        }
}

// A popup's content (a dialog, a bottom sheet, a drawer) drawn alone on a clear picture: the
// pixels it leaves clear, outside its rounded corners, are where what lies under it shows through.
QImage drawnAlone(QWidget* content) {
    QImage img(content->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    content->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

QRect seeThrough(const QImage& img, int* count) {
    constexpr int kCorner = 16;
    QRect box;
    *count = 0;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        const bool band = y < kCorner || y >= h - kCorner;
        for (int x = 0; x < w; ++x) {
            if (band && (x < kCorner || x >= w - kCorner)) continue;
            if (qAlpha(img.pixel(x, y)) >= 250) continue;
            ++*count;
            box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

// The popup's opaque pixels as the window shows them: where they differ from the popup drawn
// alone, something else of the window is painted over it. Toasts and snack bars lie above
// everything by design.
QRect paintedOver(QWidget* content, QWidget* window, const QImage& alone, int* count) {
    const QRect where = inWindow(content, window);
    QRegion notes;
    for (QWidget* x : window->findChildren<QWidget*>())
        if ((x->objectName() == QLatin1String("toast") || x->objectName() == QLatin1String("snackBar")) &&
            shown(x, window))
            notes += inWindow(x, window).translated(-where.topLeft());
    // The whole window, as its picture is taken: a part grabbed alone can paint differently.
    const QImage shown = window->grab().toImage().copy(where).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRect box;
    *count = 0;
    const int w = std::min(alone.width(), shown.width()), h = std::min(alone.height(), shown.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = alone.pixel(x, y), b = shown.pixel(x, y);
            if (qAlpha(a) < 255 || notes.contains(QPoint(x, y))) continue;
            const int diff =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            if (diff <= 24) continue;
            ++*count;
            box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

// A list sheet in a popup whose rows scroll while the popup stands below the height its form may
// take.
void checkListSheet(QWidget* popup, AbsListSheetBase* sheet, QWidget* window, QList<layoutcheck::Fault>& out) {
    QAbstractScrollArea* area = sheet->scrollArea();
    if (!area) area = sheet->rowsView();
    if (!area || !shown(area, window)) return;
    const int scrolls = area->verticalScrollBar()->maximum();
    const int limit = popup->property("popupHeightLimit").toInt();
    if (scrolls > 0 && limit > 0 && popup->height() < limit - 1)
        out << layoutcheck::Fault{"cramped", nameOf(sheet),
                                  QStringLiteral("scrolls %1 px of rows in a popup %2 px high that may grow to %3")
                                      .arg(scrolls)
                                      .arg(popup->height())
                                      .arg(limit),
                                  inWindow(area, window)};
}

// A dialog (a popup standing inside its route, not at its bottom edge) whose scrolled body runs on
// past the dialog's bottom edge: the row cut there reads as the page under the dialog.
void checkBodyInset(QWidget* route, QWidget* content, QWidget* window, QList<layoutcheck::Fault>& out) {
    constexpr int kInset = 8;
    if (content->geometry().bottom() >= route->height() - 1) return; // a bottom sheet or a drawer
    const QRect box = inWindow(content, window);
    for (QAbstractScrollArea* area : content->findChildren<QAbstractScrollArea*>()) {
        if (!shown(area, window) || scrolled(area, window)) continue;
        const QScrollBar* bar = area->verticalScrollBar();
        if (bar->value() >= bar->maximum()) continue;
        const QRect view = inWindow(area->viewport(), window);
        if (view.bottom() > box.bottom() - kInset)
            out << layoutcheck::Fault{"edge", nameOf(area),
                                      QStringLiteral("scrolls rows on past the bottom edge of %1 (%2 px from it)")
                                          .arg(nameOf(content))
                                          .arg(box.bottom() - view.bottom()),
                                      view};
    }
}

// Vertical scroll bars shown side by side (facing edges closer than a bar's width, heights
// overlapping) read as one bar: each pane keeps its own at its own edge.
// The scroll area a bar scrolls (its parent is the area's bar container).
const QWidget* areaOf(const QScrollBar* bar) {
    for (const QWidget* p = bar->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return p;
    return bar;
}

void checkScrollBars(QWidget* window, QList<layoutcheck::Fault>& out) {
    QList<QScrollBar*> bars;
    for (QScrollBar* b : window->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && shown(b, window) && b->maximum() > 0) bars << b;
    for (qsizetype i = 0; i < bars.size(); ++i)
        for (qsizetype j = i + 1; j < bars.size(); ++j) {
            const QRect a = inWindow(bars.at(i), window), b = inWindow(bars.at(j), window);
            const int gap = std::max(a.left(), b.left()) - std::min(a.right(), b.right()) - 1;
            const int shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            // Bars in one column belong to a pane and a panel laid over it.
            if (gap >= 0 && gap < std::max(a.width(), b.width()) && shared > 0)
                out << layoutcheck::Fault{"bars", nameOf(areaOf(bars.at(i))),
                                          QStringLiteral("scroll bar stands %1 px beside that of %2")
                                              .arg(gap)
                                              .arg(nameOf(areaOf(bars.at(j)))),
                                          a.united(b)};
        }
}

} // namespace layout_check_impl

namespace layoutcheck {

QList<Fault> check(QWidget* window) {
    QList<Fault> out;
    if (!window) return out;
    // A window that grew past the width it was given: its content needs more than the window has.
    const QSize given = window->property(kGivenSize).toSize();
    const int need = window->layout() ? window->layout()->totalMinimumSize().width() : 0;
    if ((given.isValid() && window->width() > given.width()) || need > window->width())
        out << Fault{"wide", layout_check_impl::nameOf(window),
                     QStringLiteral("needs %1 px of width, the window has %2")
                         .arg(std::max(need, window->width()))
                         .arg(given.isValid() ? given.width() : window->width()),
                     window->rect()};
    layout_check_impl::walk(window, window, out);
    // Painted amounts that had to be cut, seen while the window paints itself once.
    struct Cut {
        QPointer<QWidget> widget;
        QRect rect;
        QString text;
    };
    QList<Cut> cuts;
    setCutTextWatcher([&cuts](QPaintDevice* device, const QRect& rect, const QString& text) {
        if (auto* w = dynamic_cast<QWidget*>(device); w && layout_check_impl::amountLike(text))
            cuts.append({w, rect, text});
    });
    // Labels of the program cut in painted rows.
    QList<Cut> labels;
    setCutLabelWatcher([&labels](QPaintDevice* device, const QRect& rect, const QString& text) {
        if (auto* w = dynamic_cast<QWidget*>(device)) labels.append({w, rect, text});
    });
    window->repaint();
    setCutTextWatcher({});
    setCutLabelWatcher({});
    for (const Cut& c : labels) {
        if (!c.widget || (c.widget != window && !window->isAncestorOf(c.widget))) continue;
        out << Fault{"cut", layout_check_impl::nameOf(c.widget),
                     QStringLiteral("painted label \"%1\" is cut to fit %2 px").arg(c.text).arg(c.rect.width()),
                     layout_check_impl::inWindow(c.widget, window)};
    }
    for (const Cut& c : cuts) {
        if (!c.widget || (c.widget != window && !window->isAncestorOf(c.widget))) continue;
        const QRect where = layout_check_impl::inWindow(c.widget, window);
        const QString fault = QStringLiteral("\"%1\" is cut to fit %2 px").arg(c.text).arg(c.rect.width());
        const bool known = std::any_of(out.begin(), out.end(), [&](const Fault& f) {
            return f.kind == QLatin1String("amount") && f.where == where && f.detail == fault;
        });
        if (!known) out << Fault{"amount", layout_check_impl::nameOf(c.widget), fault, where};
    }
    layout_check_impl::checkScrollBars(window, out);
    // A popup's background covers what lies under it.
    for (QWidget* route : window->findChildren<QWidget*>(QStringLiteral("popupRoute"))) {
        if (!layout_check_impl::shown(route, window)) continue;
        for (QObject* o : route->children()) {
            auto* content = qobject_cast<QWidget*>(o);
            if (!content || content->isWindow() || !layout_check_impl::shown(content, window)) continue;
            for (AbsListSheetBase* sheet : content->findChildren<AbsListSheetBase*>())
                if (layout_check_impl::shown(sheet, window))
                    layout_check_impl::checkListSheet(content, sheet, window, out);
            layout_check_impl::checkBodyInset(route, content, window, out);
            const QImage alone = layout_check_impl::drawnAlone(content);
            // A popup under another one is covered by it.
            const QObjectList& stack = route->parentWidget()->children();
            const bool topmost = std::none_of(stack.begin() + stack.indexOf(route) + 1, stack.end(), [&](QObject* x) {
                auto* later = qobject_cast<QWidget*>(x);
                return later && later->objectName() == QLatin1String("popupRoute") &&
                       layout_check_impl::shown(later, window);
            });
            int over = 0;
            const QRect overBox = topmost ? layout_check_impl::paintedOver(content, window, alone, &over) : QRect();
            if (over > 0)
                out << Fault{"see-through", layout_check_impl::nameOf(content),
                             QStringLiteral("is painted over in %1 px (within %2,%3 %4x%5) by what lies under or "
                                            "beside it")
                                 .arg(over)
                                 .arg(overBox.x())
                                 .arg(overBox.y())
                                 .arg(overBox.width())
                                 .arg(overBox.height()),
                             overBox.translated(layout_check_impl::inWindow(content, window).topLeft())};
            int clear = 0;
            const QRect box = layout_check_impl::seeThrough(alone, &clear);
            if (clear > 0)
                out << Fault{
                    "see-through", layout_check_impl::nameOf(content),
                    QStringLiteral("leaves %1 px unpainted (within %2,%3 %4x%5): what lies under shows through")
                        .arg(clear)
                        .arg(box.x())
                        .arg(box.y())
                        .arg(box.width())
                        .arg(box.height()),
                    box.translated(layout_check_impl::inWindow(content, window).topLeft())};
        }
    }
    return out;
}

std::string describe(const QList<Fault>& faults) {
    QStringList lines;
    for (const Fault& f : faults)
        lines << QStringLiteral("%1: %2 %3").arg(f.kind, f.widget, f.detail);
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Qt maps a quality of 85 to zlib level 1.
constexpr int kPngQuality = 85;

// Written whole under its name (a temporary file renamed): a run of the same program beside this
// one, writing and reading the same pictures, never reads half of one.
void saveWhole(const QImage& img, const QString& path) {
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && img.save(&f, "PNG", kPngQuality)) f.commit();
}

QList<Fault> checkAndSave(QWidget* window, const QString& pngPath) {
    // What the last events left queued runs first (widgets added to a shown layout are shown by a
    // queued call, layouts apply on a posted request), as it would before the next frame.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    const QList<Fault> faults = check(window);
    QImage img = window->grab().toImage();
    // Light compression: the pictures are many and only looked at, and zlib's default level
    // costs several times as much CPU.
    saveWhole(img, pngPath);
    if (!faults.isEmpty()) {
        QPainter p(&img);
        p.setPen(QPen(Qt::red, 2));
        for (const Fault& f : faults)
            p.drawRect(f.where.adjusted(0, 0, -1, -1));
        p.end();
        QString name = pngPath;
        name.replace(QStringLiteral(".png"), QStringLiteral("_faults.png"));
        saveWhole(img, name);
    }
    return faults;
}

} // namespace layoutcheck
