#include "kit_fixture.h"
#include "layout_check_fixture.h"
#include "ui/base/press_on_enter.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <functional>

namespace layout_check_test {

// A push button Enter presses, as the kit's are.
QPushButton* pushButton(const QString& text, QWidget* parent = nullptr) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(true);
    return b;
}

// A small page laid out by layouts: nothing wrong with it.
struct Page {
    QWidget window;
    QVBoxLayout* col = new QVBoxLayout(&window);
    Page() {
        col->addWidget(new QLabel("A title that fits"));
        auto* row = new QHBoxLayout;
        row->addWidget(pushButton("Cancel"));
        row->addWidget(pushButton("Confirm"));
        col->addLayout(row);
        col->addStretch(1);
        window.resize(390, 300);
    }
    void show() {
        window.show();
        KitWindow::settle();
    }
    QList<layoutcheck::Fault> faults() {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(dir);
        const QString name =
            QString("%1/layout_check_%2.png")
                .arg(dir, QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        return layoutcheck::checkAndSave(&window, name);
    }
};

QStringList kinds(const QList<layoutcheck::Fault>& faults) {
    QStringList out;
    for (const auto& f : faults)
        out << f.kind;
    return out;
}

// A card that paints one text in a box of a given width, as painted rows do.
class PaintedText : public QWidget {
public:
    PaintedText(QString text, int width) : _text(std::move(text)) { setFixedSize(width, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintText(p, rect(), _text, textformat::body);
    }

private:
    QString _text;
};

} // namespace layout_check_test

using layout_check_test::kinds;
using layout_check_test::Page;
using layout_check_test::PaintedText;

TEST(LayoutCheck, APageLaidOutByLayoutsIsClean) {
    Page p;
    auto* scroll = new QScrollArea;
    auto* tall = new QWidget;
    auto* tallCol = new QVBoxLayout(tall);
    for (int i = 0; i < 40; ++i)
        tallCol->addWidget(new QLabel(QString("Row %1 in a scrolled list").arg(i)));
    scroll->setWidget(tall);
    scroll->setWidgetResizable(true);
    p.col->insertWidget(2, scroll, 1);
    // An elided text fits its label.
    auto* elided = new QLabel;
    elided->setFixedWidth(80);
    elided->setText(QFontMetrics(elided->font()).elidedText("A very long remark of a bill", Qt::ElideRight, 80));
    p.col->insertWidget(1, elided);
    p.show();
    EXPECT_EQ(layoutcheck::describe(p.faults()), "");
}

TEST(LayoutCheck, ALabelCutWithoutAnEllipsisFails) {
    Page p;
    auto* cut = new QLabel("A very long remark of a bill");
    cut->setObjectName("remark");
    cut->setFixedWidth(80);
    p.col->insertWidget(1, cut);
    p.show();
    const auto faults = p.faults();
    ASSERT_EQ(kinds(faults), QStringList({"cut"})) << layoutcheck::describe(faults);
    EXPECT_TRUE(faults.at(0).widget.contains("remark"));
}

TEST(LayoutCheck, AButtonPushedOutsideTheWindowFails) {
    Page p;
    auto* b = layout_check_test::pushButton("Delete", &p.window);
    b->setObjectName("delete");
    b->setGeometry(350, 250, 90, 32); // the window is 390 wide
    p.show();
    const auto faults = p.faults();
    ASSERT_EQ(kinds(faults), QStringList({"outside"})) << layoutcheck::describe(faults);
    EXPECT_TRUE(faults.at(0).widget.contains("delete"));
}

TEST(LayoutCheck, OverlappingSiblingsAMissingGlyphAndASqueezedButtonFail) {
    Page p;
    auto* a = layout_check_test::pushButton("One", &p.window);
    auto* b = layout_check_test::pushButton("Two", &p.window);
    a->setGeometry(20, 150, 100, 40);
    b->setGeometry(60, 160, 100, 40);
    auto* odd = new QLabel(QString("Total ") + QChar(0x0378), &p.window); // an unassigned code point
    odd->setGeometry(20, 220, 200, 30);
    auto* small = layout_check_test::pushButton("Confirm the import", &p.window);
    small->setGeometry(240, 220, 30, 30);
    p.show();
    const QStringList k = kinds(p.faults());
    EXPECT_TRUE(k.contains("overlap")) << k.join(",").toStdString();
    EXPECT_TRUE(k.contains("glyph")) << k.join(",").toStdString();
    EXPECT_TRUE(k.contains("squeezed")) << k.join(",").toStdString();
    EXPECT_FALSE(k.contains("outside"));
}

TEST(LayoutCheck, AnOverlayMayLieOverItsSiblings) {
    Page p;
    auto* a = new QLabel("Under", &p.window);
    auto* b = new QLabel("Over", &p.window);
    a->setGeometry(20, 150, 100, 40);
    b->setGeometry(30, 150, 100, 40);
    b->setProperty("layoutCheckOverlay", true);
    p.show();
    EXPECT_EQ(layoutcheck::describe(p.faults()), "");
}

// Rows wider than a list that only scrolls up and down: their right part is cut by the viewport,
// whatever each label says of itself. The same rows wrapping their texts fit.
TEST(LayoutCheck, ContentWiderThanAVerticalListFails) {
    for (const bool wrap : {false, true}) {
        Page p;
        auto* scroll = new QScrollArea;
        scroll->setObjectName("guide");
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rows = new QWidget;
        auto* col = new QVBoxLayout(rows);
        auto* hint = new QLabel("Categories support two levels, click a parent category to add subcategories under it");
        hint->setWordWrap(wrap);
        col->addWidget(hint);
        scroll->setWidget(rows);
        p.col->insertWidget(2, scroll, 1);
        p.show();
        const auto faults = p.faults();
        if (wrap) {
            EXPECT_EQ(layoutcheck::describe(faults), "");
        } else {
            ASSERT_EQ(kinds(faults), QStringList({"overflow"})) << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("guide"));
        }
    }
}

// A page whose content needs more than the window's width: the window grows past the width it was
// given, or its layout asks for more than it has; and a page that scrolls sideways.
TEST(LayoutCheck, APageWiderThanItsWindowOrScrollingSidewaysFails) {
    {
        Page p;
        p.window.setProperty(layoutcheck::kGivenSize, QSize(390, 300));
        auto* wide = new QWidget;
        wide->setObjectName("wideRow");
        wide->setMinimumWidth(413);
        p.col->insertWidget(1, wide);
        p.show();
        EXPECT_GT(p.window.width(), 390) << "the window grew to its content";
        const auto faults = p.faults();
        ASSERT_EQ(kinds(faults), QStringList({"wide"})) << layoutcheck::describe(faults);
    }
    {
        Page p;
        auto* scroll = new QScrollArea;
        scroll->setObjectName("page");
        scroll->setWidgetResizable(true);
        auto* rows = new QWidget;
        auto* col = new QVBoxLayout(rows);
        for (int i = 0; i < 30; ++i)
            col->addWidget(new QLabel(QString("Row %1").arg(i)));
        auto* wide = new QWidget;
        wide->setMinimumWidth(600);
        col->addWidget(wide);
        scroll->setWidget(rows);
        p.col->insertWidget(2, scroll, 1);
        p.show();
        auto faults = p.faults();
        ASSERT_EQ(kinds(faults), QStringList({"sideways"})) << layoutcheck::describe(faults);
        EXPECT_TRUE(faults.at(0).widget.contains("page"));
        scroll->setProperty("scrollsSideways", true);
        EXPECT_EQ(layoutcheck::describe(p.faults()), "") << "a table that scrolls sideways by design";
    }
}

// A strip that scrolls sideways may be wider than its viewport.
TEST(LayoutCheck, ASidewaysStripMayBeWiderThanItsViewport) {
    Page p;
    auto* strip = new QScrollArea;
    strip->setWidgetResizable(true);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    for (int i = 0; i < 12; ++i)
        row->addWidget(new QLabel(QString("Chip %1").arg(i)));
    strip->setWidget(chips);
    strip->setFixedHeight(40);
    p.col->insertWidget(2, strip);
    p.show();
    EXPECT_EQ(layoutcheck::describe(p.faults()), "");
}

// An amount is never shown cut, neither in a label nor painted; other texts may end in an ellipsis.
TEST(LayoutCheck, AnAmountCutWithAnEllipsisFails) {
    struct Case {
        const char* name;
        std::function<QWidget*()> make;
        bool fault;
    };
    const QList<Case> cases = {
        {"elided balance",
         [] {
             auto* l = new ElidedLabel("-3,396.00");
             l->setFixedWidth(30);
             return l;
         },
         true},
        {"elided line losing its amount",
         [] {
             auto* l = new ElidedLabel("Available: 2000.00");
             l->setFixedWidth(80);
             return l;
         },
         true},
        {"elided line keeping its amounts",
         [] {
             auto* l = new ElidedLabel("Total:80.00 | Repay within 15 days");
             l->setFixedWidth(110);
             return l;
         },
         false},
        {"painted amount", [] { return new PaintedText(QString::fromUtf8("¥ -4,560.00"), 24); }, true},
        {"painted amount that fits", [] { return new PaintedText("-4,560.00", 200); }, false},
        {"painted name", [] { return new PaintedText("Shopping and more", 24); }, false},
        {"elided remark",
         [] {
             auto* l = new ElidedLabel("Lunch with the team");
             l->setFixedWidth(40);
             return l;
         },
         false},
    };
    for (const Case& c : cases) {
        Page p;
        QWidget* w = c.make();
        w->setObjectName("amount");
        p.col->insertWidget(1, w, 0, Qt::AlignLeft);
        p.show();
        const auto faults = p.faults();
        if (c.fault) {
            ASSERT_EQ(kinds(faults), QStringList({"amount"})) << c.name << ": " << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("amount")) << c.name;
        } else {
            EXPECT_EQ(layoutcheck::describe(faults), "") << c.name;
        }
    }
}

// A label of the program painted in a row shrinks a little to show whole; cut, it is reported.
TEST(LayoutCheck, APaintedLabelCutInItsRowFails) {
    class PaintedLabel : public QWidget {
    public:
        PaintedLabel(int width) { setFixedSize(width, 30); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            paintLabelText(p, rect(), QStringLiteral("Real-time"), textformat::body);
        }
    };
    const int whole = textWidth(textformat::body, QStringLiteral("Real-time"));
    for (const int width : {whole + 4, whole * 9 / 10, 20}) {
        Page p;
        auto* w = new PaintedLabel(width);
        w->setObjectName("badge");
        p.col->insertWidget(1, w, 0, Qt::AlignLeft);
        p.show();
        const auto faults = p.faults();
        if (width == 20) {
            ASSERT_EQ(kinds(faults), QStringList({"cut"})) << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("badge"));
        } else {
            EXPECT_EQ(layoutcheck::describe(faults), "") << width << " px: drawn a little smaller";
        }
    }
}

// Screen readers name every control Tab reaches; one that shows only an icon also has a tooltip.
TEST(LayoutCheck, ControlsWithoutANameOrIconsWithoutATooltipFail) {
    Page p;
    auto* field = new QLineEdit;
    field->setObjectName("remarkField");
    auto* icon = new QToolButton;
    icon->setObjectName("refresh");
    icon->setIcon(QIcon(QPixmap(16, 16)));
    icon->setAccessibleName("Refresh");
    auto* named = new QToolButton;
    named->setIcon(QIcon(QPixmap(16, 16)));
    named->setAccessibleName("Share");
    named->setToolTip("Share");
    auto* plain = new QToolButton;
    plain->setFocusPolicy(Qt::NoFocus); // not reached by Tab: no name needed
    kit::pressOnEnter(icon);
    kit::pressOnEnter(named);
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(icon), static_cast<QWidget*>(named),
                       static_cast<QWidget*>(plain)})
        p.col->insertWidget(1, w, 0, Qt::AlignLeft);
    p.show();
    const auto faults = p.faults();
    ASSERT_EQ(kinds(faults), QStringList({"unnamed", "tooltip"})) << layoutcheck::describe(faults);
    EXPECT_TRUE(faults.at(0).widget.contains("remarkField"));
    EXPECT_TRUE(faults.at(1).widget.contains("refresh"));
}

// A button reached by Tab that Enter does not press fails: a bare tool button or push button; the
// kit's pressable base, a push button that is a default and a button given the kit's Enter
// handling pass, and so does one Tab does not reach.
TEST(LayoutCheck, AButtonThatEnterDoesNotPressFails) {
    Page p;
    auto* tool = new QToolButton;
    tool->setObjectName("bareTool");
    tool->setText("Retry");
    tool->setFocusPolicy(Qt::StrongFocus);
    auto* push = new QPushButton("Open");
    push->setObjectName("barePush");
    push->setAutoDefault(false);
    auto* pushDefault = new QPushButton("Save");
    pushDefault->setAutoDefault(true);
    auto* pressable = new PressableWidget;
    pressable->setText("Pay");
    pressable->setFixedSize(80, 32);
    auto* handled = new QToolButton;
    handled->setText("Share");
    handled->setFocusPolicy(Qt::StrongFocus);
    kit::pressOnEnter(handled);
    auto* untabbed = new QToolButton;
    untabbed->setText("Later");
    untabbed->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* w : std::initializer_list<QWidget*>{tool, push, pushDefault, pressable, handled, untabbed})
        p.col->insertWidget(1, w, 0, Qt::AlignLeft);
    p.show();
    const auto faults = p.faults();
    ASSERT_EQ(kinds(faults), QStringList({"keys", "keys"})) << layoutcheck::describe(faults);
    QStringList names = {faults.at(0).widget, faults.at(1).widget};
    names.sort();
    EXPECT_TRUE(names.at(0).contains("barePush")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.at(1).contains("bareTool")) << names.join(", ").toStdString();
}

// A dialog that leaves a strip along its bottom unpainted lets the page under it show through, and
// so does a part of the page painted above the dialog; one that paints its whole box (its rounded
// corners aside) over everything passes.
TEST(LayoutCheck, APopupThatLetsThePageUnderItShowThroughFails) {
    class Box : public QWidget {
    public:
        explicit Box(bool covers) : _covers(covers) { setFixedSize(220, 140); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, _covers ? 0 : -12), 12, 12);
        }

    private:
        bool _covers;
    };
    for (const bool covers : {true, false}) {
        KitWindow w(390, 300);
        auto* box = new Box(covers);
        box->setObjectName("ledgerDialog");
        w.nav->pushPopup(box, PopupOptions{});
        KitWindow::settle();
        const auto faults = layoutcheck::check(w.window.get());
        if (covers) {
            EXPECT_EQ(layoutcheck::describe(faults), "");
        } else {
            ASSERT_EQ(kinds(faults), QStringList({"see-through"})) << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("ledgerDialog"));
        }
    }
    // A part of the page painted above the dialog, across its bottom edge.
    KitWindow w(390, 300);
    auto* box = new Box(true);
    box->setObjectName("ledgerDialog");
    w.nav->pushPopup(box, PopupOptions{});
    KitWindow::settle();
    auto* toggle = new QWidget(w.window.get());
    toggle->setAutoFillBackground(true);
    QPalette pal = toggle->palette();
    pal.setColor(QPalette::Window, Qt::darkGray);
    toggle->setPalette(pal);
    toggle->setGeometry(box->geometry().center().x() - 40, box->geometry().bottom() - 10, 80, 30);
    toggle->show();
    KitWindow::settle();
    const auto faults = layoutcheck::check(w.window.get());
    ASSERT_FALSE(faults.isEmpty());
    EXPECT_EQ(faults.at(0).kind, "see-through") << layoutcheck::describe(faults);
    EXPECT_TRUE(faults.at(0).widget.contains("ledgerDialog"));
    EXPECT_EQ(faults.at(0).where.bottom(), w.nav->mapTo(w.window.get(), box->geometry().bottomLeft()).y());
}

// A label wide enough for its text, but held by a narrower card, is cut off at the card's edge.
TEST(LayoutCheck, ATextRunningPastTheEdgeOfItsHolderFails) {
    for (const bool fits : {false, true}) {
        Page p;
        auto* card = new QWidget;
        card->setObjectName("card");
        card->setFixedSize(fits ? 200 : 80, 30);
        auto* balance = new QLabel("Balance 3396.00", card);
        balance->setObjectName("balance");
        balance->setGeometry(0, 0, balance->sizeHint().width(), 30);
        p.col->insertWidget(1, card, 0, Qt::AlignLeft);
        p.show();
        const auto faults = p.faults();
        if (fits) {
            EXPECT_EQ(layoutcheck::describe(faults), "");
        } else {
            ASSERT_EQ(kinds(faults), QStringList({"clipped"})) << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("balance"));
        }
    }
}

// A list sheet held lower than its dialog may be scrolls rows it could show; one that grows to its
// rows passes.
TEST(LayoutCheck, AListSheetThatScrollsWhereItCouldGrowFails) {
    for (const bool held : {false, true}) {
        KitWindow w(1200, 700);
        QStringList options;
        for (int i = 0; i < 8; ++i)
            options << QString("Ledger type %1").arg(i + 1);
        AbsListSheetWidget<QString> o;
        o.title = QString("Select Ledger Type");
        o.data = options;
        o.shrinkWrap = true;
        auto* sheet = new SimpleOptionListSheet(o, {.options = options});
        sheet->setObjectName("typeSheet");
        if (held) sheet->setMaximumHeight(160);
        openSheet(w.root, [sheet] { return sheet; });
        KitWindow::settle();
        const auto faults = layoutcheck::check(w.window.get());
        if (!held) {
            EXPECT_EQ(layoutcheck::describe(faults), "");
            continue;
        }
        ASSERT_EQ(kinds(faults), QStringList({"cramped"})) << layoutcheck::describe(faults);
        EXPECT_TRUE(faults.at(0).widget.contains("typeSheet"));
    }
}

// A dialog's scrolled body that runs on to the dialog's bottom edge cuts a row there, where it reads
// as the page under the dialog; a body kept above the edge passes, and so does a bottom sheet,
// which ends at the window's edge.
TEST(LayoutCheck, ADialogWhoseScrolledRowsRunIntoItsBottomEdgeFails) {
    const auto body = [] {
        auto* scroll = new QScrollArea;
        scroll->setObjectName("ledgerBody");
        scroll->setMinimumWidth(320);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rows = new QWidget;
        auto* col = new QVBoxLayout(rows);
        for (int i = 0; i < 30; ++i)
            col->addWidget(new QLabel(QString("Ledger row %1").arg(i + 1)));
        scroll->setWidget(rows);
        return scroll;
    };
    struct Case {
        const char* name;
        int w, h;
        bool bare; // the body fills the dialog to its edge
        const char* fault;
    };
    for (const Case& c : {Case{"sheet as dialog", 1200, 700, false, ""}, Case{"bare dialog", 1200, 700, true, "edge"},
                          Case{"bottom sheet", 390, 800, false, ""}}) {
        SCOPED_TRACE(c.name);
        KitWindow w(c.w, c.h);
        if (c.bare) {
            ZVDialogReact::Options d;
            d.content = body();
            d.contentPadding = QMargins();
            showZVDialog(w.root, new ZVDialogReact(std::move(d)));
        } else {
            openSheet(w.root, body);
        }
        KitWindow::settle();
        const auto faults = layoutcheck::check(w.window.get());
        ASSERT_EQ(kinds(faults).join(",").toStdString(), c.fault) << layoutcheck::describe(faults);
        if (*c.fault) EXPECT_TRUE(faults.at(0).widget.contains("ledgerBody"));
    }
}

// A list scrolled inside a scrolled pane, flush with the pane's edge, puts its scroll bar right
// beside the pane's: the two read as one. A list kept clear of the pane's bar passes.
TEST(LayoutCheck, TwoScrollBarsSideBySideFail) {
    const auto rows = [](int n) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        for (int i = 0; i < n; ++i)
            col->addWidget(new QLabel(QString("Bill %1").arg(i + 1)));
        return box;
    };
    for (const int gap : {0, 24}) {
        SCOPED_TRACE(gap);
        QWidget window;
        window.resize(390, 300);
        auto* outer = new QScrollArea(&window);
        outer->setObjectName("dashboardScroll");
        outer->setGeometry(window.rect());
        outer->setWidgetResizable(true);
        outer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* pane = new QWidget;
        auto* col = new QVBoxLayout(pane);
        col->setContentsMargins(0, 0, gap, 0);
        auto* inner = new QScrollArea;
        inner->setObjectName("billList");
        inner->setFixedHeight(200);
        inner->setWidgetResizable(true);
        inner->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        inner->setWidget(rows(30));
        col->addWidget(inner);
        col->addWidget(rows(20));
        outer->setWidget(pane);
        window.show();
        KitWindow::settle();
        const auto faults = layoutcheck::check(&window);
        if (gap) {
            EXPECT_EQ(layoutcheck::describe(faults), "");
        } else {
            ASSERT_EQ(kinds(faults), QStringList({"bars"})) << layoutcheck::describe(faults);
            EXPECT_TRUE(faults.at(0).widget.contains("billList") || faults.at(0).detail.contains("billList"))
                << layoutcheck::describe(faults);
        }
    }
}
