/*
 * Draws pages, sheets, dialogs and a toast in real windows, saves pictures of them and checks what
 * can be checked without a human eye. The pattern is the same throughout: set the theme or
 * language, build a KitWindow, put a page in it, open something on top, settle, then inspect and
 * save. One group of tests looks for layout problems in several themes and sizes, the other for
 * characters without a glyph in four locales. Theme and language are shared by the whole process,
 * so the tests put them back when they end.
 */
#include "bean/billlist/bill_list_model.h"
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "kit_fixture.h"
#include "layout_check_fixture.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/base/toast.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/circle_image.h"
#include "ui/widget/list/plain_row_delegate.h"
#include "ui/widget/refreshlist/refresh_list_no_more_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/app_locale.h"

#include <QtCore/QDir>
#include <QtCore/QStringListModel>
#include <QtGui/QGlyphRun>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace screenshot_test_impl {

// A page with the kit's small parts.
QWidget* partsPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    col->addWidget(buildSheetTitle(page, "Sheet title"));
    col->addWidget(buildSimpleSheetHeaderWidget("Header", QString("Subtitle"),
                                                ActionItem{.text = QString("Edit"), .highlighted = true}));
    // The row has no parent of its own; addLayout below hands it to the column, and its widgets
    // then become children of the page. The stretches here and at the end of the column take up
    // spare room, so the parts keep their natural size.
    auto* row = new QHBoxLayout;
    row->addWidget(buildCircleImage(QColor(0xFF3792FA), {}, Qt::white, 40, {.placeHolder = "Z"}));
    row->addWidget(buildSheetBtn("Cancel", {}, true));
    row->addWidget(buildSheetBtn("Confirm", {}));
    row->addStretch(1);
    col->addLayout(row);
    col->addWidget(buildLinearPercentView(page, QColor(0xFF25B87A), 0.6));
    col->addWidget(buildSheetOptionColoredItemWidget(
        {.title = "Coloured option", .subtitle = "With a subtitle", .color = QColor(0xFFEB595E), .selected = true}));
    col->addWidget(buildSimpleSheetConfirmButtonWidget("Full width button", {}));
    col->addStretch(1);
    return page;
}

} // namespace screenshot_test_impl

using namespace screenshot_test_impl;

TEST(Screenshots, KitPartsInBothThemesAndForms) {
    const QString dir = screenshots::dir();
    // Runs once for each theme and size that the helper supplies, with a fresh window every time
    // so that nothing is carried over from the round before.
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        gotoPage(win.root, partsPage());
        AbsListSheetWidget<QString> w;
        w.title = QString("Choose one");
        w.data = QStringList{"First", "Second", "Third"};
        w.shrinkWrap = true;
        // The options are captured by value, so the builder does not depend on the local w. One
        // subtitle for three options leaves the last two rows without one, and index 1 selects
        // "Second".
        openSheet(win.root, [w] {
            return new SimpleOptionListSheet(w, {.options = {"First", "Second", "Third"},
                                                 .subtitles = QStringList{"The first row"},
                                                 .selectedIndex = 1});
        });
        // Shown over the open sheet, so the first picture holds page, sheet and toast together.
        Toast::show(win.root, "Saved");
        KitWindow::settle();
        const QString name = QString("%1/kit_%2_%3x%4.png").arg(dir, theme).arg(s.w).arg(s.h);
        // An empty description means that no problem was found. The picture is saved by the same
        // call, so it has to come after settle().
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "") << name.toStdString();
        // Reads the picture back from disk, which shows that the file was written and that it has
        // exactly the window's size.
        EXPECT_TRUE(QImage(name).size() == QSize(s.w, s.h)) << name.toStdString();

        ZVDialogReact::Options o;
        o.title = QString("Delete this bill?");
        o.message = QString("It cannot be restored.");
        o.withCancel = true;
        o.withConfirm = true;
        // The sheet has not been closed, so the dialog's picture shows it on top of the sheet.
        showZVDialog(win.root, new ZVDialogReact(o));
        KitWindow::settle();
        const QString dialog = QString("%1/dialog_%2_%3x%4.png").arg(dir, theme).arg(s.w).arg(s.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), dialog)), "")
            << dialog.toStdString();
    });
    // The theme outlives the test, so it is set back for the tests that run after this one.
    themeProvider().set("white");
}

namespace screenshot_test_impl {

// A paged bill list whose last page is in, so the end line shows.
QWidget* refreshListPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    // A Qt view does not take ownership of its model or its delegate, so both are given the page
    // to belong to.
    auto* model = new BillListModel(nullptr, page);
    QList<Bill> bills;
    const qint64 start = QDateTime(QDate(2024, 3, 5), QTime(20, 0)).toSecsSinceEpoch();
    const char* remarks[] = {"Lunch with the team", "Bus ticket", "Salary", "Groceries for the week", "Coffee"};
    for (int i = 0; i < 12; ++i) {
        Bill b;
        b.id = 500 + i;
        // Picks the bills whose remark is "Salary", index 2 of the five, so the income rows and
        // their text agree: bills 2 and 7 of the twelve.
        b.type = i % 5 == 2 ? Bill::Income : Bill::Spend;
        b.money = 3.5 + i * 7.25;
        // Steps back seven hours a bill, so the list covers four days: bills 0 to 2 fall on 5
        // March at 20:00, 13:00 and 06:00, bill 3 on 4 March at 23:00, and bill 11 on 2 March at
        // 15:00.
        b.time = start - qint64(i) * 7 * 3600;
        b.remark = QString::fromLatin1(remarks[i % 5]);
        bills << b;
    }
    model->refresh(bills);
    RefreshListView::Options o;
    o.headerCount = 1;
    o.headerBuilder = [](const QWidget*, int) { return buildSheetTitle(nullptr, "Bills"); };
    o.model = model;
    o.delegate = new BillItemDelegate(page);
    // Supplies the end line that is shown under the last bill.
    o.noMoreView = [] { return new RefreshListNoMoreWidget("All bills have been displayed"); };
    col->addWidget(new RefreshListView(o));
    return page;
}

} // namespace screenshot_test_impl

using namespace screenshot_test_impl;

TEST(Screenshots, RefreshListAndTipsSheetsInBothThemes) {
    const QString dir = screenshots::dir();
    const QSize sizes[] = {{1200, 700}, {390, 800}};
    for (const char* theme : {"white", "dblack"}) {
        // Set before the window is built, so that its widgets are made under the right theme.
        themeProvider().set(theme);
        for (const QSize& s : sizes) {
            KitWindow win(s.width(), s.height());
            gotoPage(win.root, refreshListPage());
            KitWindow::settle();
            // The first arg call fills the folder and theme together, the next two the numbers,
            // which gives names such as billlist_white_1200x700.png. Theme and size in the name
            // keep the four rounds from overwriting each other.
            const QString list = QString("%1/billlist_%2_%3x%4.png").arg(dir, theme).arg(s.width()).arg(s.height());
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), list)), "")
                << list.toStdString();
            openSheet(win.root, [] {
                return new IndexTipsListSheet({.title = "How to import bills",
                                               .items = {"Export the bills from the other app", "Choose the file here",
                                                         "Check the rows and confirm"},
                                               .confirmText = QString("Got it"),
                                               .secondText = QString("Not now")});
            });
            KitWindow::settle();
            const QString name = QString("%1/tips_list_%2_%3x%4.png").arg(dir, theme).arg(s.width()).arg(s.height());
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
            // Closes the sheet so that the next one opens over the bare list and not over this
            // one. The last sheet of a round needs no pop, because the window goes away with it.
            win.nav->pop();
            openSheet(win.root, [] {
                return new TileTipsListSheet(
                    {.title = "Where to find it",
                     .items = {{"Bill list", QString("Swipe a bill to the left"), std::nullopt},
                               {"Settings", std::nullopt, std::nullopt}}});
            });
            KitWindow::settle();
            const QString tile = QString("%1/tips_tile_%2_%3x%4.png").arg(dir, theme).arg(s.width()).arg(s.height());
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), tile)), "")
                << tile.toStdString();
            win.nav->pop();
            openSheet(win.root, [] {
                return new SimpleTipsSheet({.title = "About budgets",
                                            .text = "A budget starts again every month. Money left over is not "
                                                    "carried into the next month.",
                                            .buttonText = QString("Understood")});
            });
            KitWindow::settle();
            const QString simple =
                QString("%1/tips_simple_%2_%3x%4.png").arg(dir, theme).arg(s.width()).arg(s.height());
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), simple)), "")
                << simple.toStdString();
        }
    }
    themeProvider().set("white");
}

namespace screenshot_test_impl {

// Texts of the visible labels and buttons under a window whose glyph runs hold a missing glyph.
QStringList textsWithMissingGlyphs(QWidget* top) {
    QStringList bad;
    const auto check = [&bad](const QString& text, const QFont& font) {
        if (text.isEmpty()) return;
        QTextLayout layout(text, font);
        layout.beginLayout();
        // The lines have to be created before the glyph runs can be read. Without this loop
        // glyphRuns() would be empty and any text would pass.
        while (layout.createLine().isValid()) {}
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0u)) bad << text;
    };
    for (QLabel* l : top->findChildren<QLabel*>())
        if (l->isVisible()) check(l->text(), l->font());
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
        if (b->isVisible()) check(b->text(), b->font());
    return bad;
}

void loadLocale(const char* name) { languageProvider().setValue(l10n::AppLocale::fromName(QString::fromLatin1(name))); }

// Back to simplified Chinese fonts and the process's starting locale when a test ends.
struct RestoreLocale {
    // Runs when the test leaves its scope, also after a failed ASSERT. The English texts are
    // loaded last, because the steps before it change the language as well.
    ~RestoreLocale() {
        loadLocale("zh_CN");
        languageProvider().resetForTest();
        S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
    }
};

} // namespace screenshot_test_impl

using namespace screenshot_test_impl;

TEST(Screenshots, TextsOfEveryLanguageHaveTheirGlyphs) {
    const RestoreLocale restore;
    const QString dir = screenshots::dir();
    // Installed before the first locale is loaded, so that the theme is in place when the language
    // changes.
    AppTheme::install();
    const QSize sizes[] = {{1200, 700}, {390, 800}};
    for (const char* loc : {"en", "zh_CN", "zh_TW", "zh_HK"}) {
        loadLocale(loc);
        for (const QSize& s : sizes) {
            KitWindow win(s.width(), s.height());
            // The lambda is called on the spot, which builds the page after loadLocale() and so
            // with texts of the current language. The sheets and the dialog below read their texts
            // in the same round for the same reason.
            gotoPage(win.root, [] {
                auto* page = new QWidget;
                auto* col = new QVBoxLayout(page);
                col->setContentsMargins(0, 0, 0, 0);
                RefreshListView::Options o;
                o.model = new QStringListModel(
                    {S::of().feedback_title(), S::of().bill_list_title(), S::of().bill_list_title()}, page);
                o.noMoreView = [] { return new RefreshListNoMoreWidget(S::of().feedback_list_no_more()); };
                col->addWidget(new RefreshListView(o));
                return page;
            }());
            AbsListSheetWidget<QString> w;
            w.title = S::of().choose_asset_mode_title();
            w.shrinkWrap = true;
            openSheet(win.root, [w] {
                return new SimpleOptionListSheet(
                    w, {.options = {S::of().choose_asset_mode_grid(), S::of().choose_asset_mode_list()},
                        .subtitles = QStringList{S::of().saving_plan_empty_hint()},
                        .selectedIndex = 1});
            });
            Toast::show(win.root, S::of().proxy_save_success());
            KitWindow::settle();
            // Gives tags such as zh_CN_390x800. Four locales, two sizes and three pictures a round
            // make 24 files.
            const QString tag = QString("%1_%2x%3").arg(QString::fromLatin1(loc)).arg(s.width()).arg(s.height());
            // Comparing with an empty list makes a failure print the very texts that lack a glyph.
            EXPECT_EQ(textsWithMissingGlyphs(win.window.get()), QStringList()) << tag.toStdString();
            EXPECT_TRUE(win.window->grab().save(QString("%1/options_%2.png").arg(dir, tag)));
            // The sheet is closed before the dialog opens, and the dialog before the tips, so a
            // bad text is reported for the step it belongs to.
            win.nav->pop();

            ZVDialogReact::Options d;
            d.title = S::of().delete_bill_msg();
            d.message = S::of().batch_delete_confirm();
            d.withCancel = true;
            d.withConfirm = true;
            showZVDialog(win.root, new ZVDialogReact(d));
            KitWindow::settle();
            EXPECT_EQ(textsWithMissingGlyphs(win.window.get()), QStringList()) << tag.toStdString();
            EXPECT_TRUE(win.window->grab().save(QString("%1/dialog_%2.png").arg(dir, tag)));
            win.nav->pop();

            openSheet(win.root, [] {
                return new SimpleTipsSheet({.title = S::of().budget_guide_title(),
                                            .text = S::of().budget_tip_copy(),
                                            .buttonText = S::of().common_i_see()});
            });
            KitWindow::settle();
            EXPECT_EQ(textsWithMissingGlyphs(win.window.get()), QStringList()) << tag.toStdString();
            EXPECT_TRUE(win.window->grab().save(QString("%1/tips_%2.png").arg(dir, tag)));
        }
    }
}

TEST(Screenshots, LanguageChangeSwitchesTextsAndFace) {
    // Declared first so that it is destroyed last, after the window and its label are gone.
    const RestoreLocale restore;
    AppTheme::install();
    loadLocale("zh_CN");
    KitWindow win(390, 800);
    auto* label = new QLabel(S::of().bill());
    // The label is the context of the connection, so Qt drops it when the label is destroyed and
    // the lambda cannot run on a dead pointer.
    QObject::connect(&languageProvider(), &LanguageProvider::changed, label,
                     [label] { label->setText(S::of().bill()); });
    gotoPage(win.root, label);
    KitWindow::settle();
    EXPECT_EQ(label->text(), QStringLiteral("账单"));
    // Simplified Chinese may come from either of two faces: a first family whose name ends in
    // "SC", or MiSans anywhere in the list. If the font names no families, its single family name
    // is used instead.
    EXPECT_EQ(label->font().families().value(0, label->font().family()).endsWith(QLatin1String("SC")) ||
                  label->font().families().contains(QStringLiteral("MiSans")),
              true);
    loadLocale("zh_TW");
    // Lets the change reach the widgets before they are read. The test itself never sets the
    // label's font, so the new face below has to come from the language change.
    KitWindow::settle();
    EXPECT_EQ(label->text(), QStringLiteral("帳單"));
    EXPECT_EQ(label->font().families().value(0), QStringLiteral("Noto Sans CJK TC"));
}
