#include "core/api_configs.h"
#include "database/currency_dao.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "logic/currency/currency_manage_presenter.h"
#include "logic/tags/tag_manage_presenter.h"
#include "support/screen_shots.h"
#include "tags_fixture.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/currency/base_currency_provider.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/currency/currency_convert_logic.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/parts/tags/select/tag_select_logic.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_widget.h"
#include "ui/tags/manage/edit_tag_dialog.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/tags/sort/tag_sort_page.h"
#include "ui/widget/iconpicker/icon_picker_logic.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace tags_screens_test {

// Gives null until a widget of that type exists in the window, so callers that poll test the
// result before using it.
template <class T>
T* find(KitWindow& w) {
    return w.window->findChild<T*>();
}

// Writes a chip as "name/style", for instance "Taxi/3". The style number is how a test can see
// that a chip is ticked.
QStringList chipNames(BillTagsSelectWidget* c) {
    QStringList out;
    for (TagGroupForSelectWidget* g : c->groupBlocks())
        for (TagWidget* t : g->chips())
            out << t->tag().name + QStringLiteral("/") + QString::number(t->style());
    return out;
}

} // namespace tags_screens_test

using namespace tags_screens_test;

class TagScreens : public TagsTest {
protected:
    // Leaves Trip with Taxi, Hotel and Train tickets, Food with Lunch, and Gift without a group;
    // Hotel ends up archived. Groups go first because the tags need their ids, which are read back
    // from the local table. A failed ASSERT returns only from seed(), and the calling test carries
    // on.
    void seed() {
        ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("Trip"))));
        ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("Food"))));
        const auto trip = TagGroupDao().findByName(QStringLiteral("Trip"));
        const auto food = TagGroupDao().findByName(QStringLiteral("Food"));
        for (const char* n : {"Taxi", "Hotel", "Train tickets"})
            ASSERT_TRUE(
                run(tag_ops::submitTag(trip->id, QString::fromUtf8(n), QStringLiteral("3792fa"), std::nullopt)));
        ASSERT_TRUE(run(tag_ops::submitTag(food->id, QStringLiteral("Lunch"), QStringLiteral("dc0083"), std::nullopt)));
        ASSERT_TRUE(run(tag_ops::submitTag(std::nullopt, QStringLiteral("Gift"), std::nullopt, std::nullopt)));
        const auto hotel = TagDao().findByName(QStringLiteral("Hotel"), trip->id);
        ASSERT_TRUE(run(tag_ops::archiveTag(*hotel)));
        // Reloads the list, so the screens start from what the server holds and not just from the
        // rows written by the single submits.
        run(TagManagePresenterImpl(1, nullptr).loadFromAPI(true));
    }
    void seedCurrencies() { ASSERT_TRUE(run(CurrencyManagePresenterImpl::loadFromAPI())); }

    void shootAll(const QList<screenshots::Shot>& shots) { screenshots::shootAll(QStringLiteral("tags"), shots); }
};

TEST_F(TagScreens, TheAddTagDialogTakesTypingAtOnceAndEnterSaves) {
    // A wide and a narrow window are both tried, and the width is added to the checks so that a
    // failure tells which one it was.
    for (const QSize size : {QSize(1200, 700), QSize(390, 800)}) {
        KitWindow win(size.width(), size.height());
        QString got;
        EditTagDialog::open(win.root, {.onConfirm = [&](const QString& n, const QColor&) { got = n; }});
        // Lets the opening finish before the dialog is looked up and keys are sent.
        KitWindow::settle();
        auto* dialog = win.window->findChild<EditTagDialog*>();
        ASSERT_TRUE(dialog) << size.width();
        // Nothing is clicked or focused first, so the text reaches the name field only if the
        // dialog gave it the focus on opening.
        win.type("Taxi");
        EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Taxi")) << size.width();
        win.press(Qt::Key_Return);
        EXPECT_EQ(got, QStringLiteral("Taxi")) << size.width();
    }
}

TEST_F(TagScreens, TheChooserTicksInOrderAndOffersTheAddRowOnlyWithoutMatch) {
    signIn();
    seed();
    KitWindow win(390, 800);
    // Status 1 leaves out Hotel. The check for two tags needs Trip to be the first group, since
    // Food and the ungrouped tags have one each; Trip still has Taxi and Train tickets.
    const QList<Tag> all = TagDao().listAllTags({.status = 1}).value(0).tags.value_or(QList<Tag>());
    ASSERT_GE(all.size(), 2);
    QList<QList<Tag>> written;
    BillTagsSelectWidget::open(
        win.root, {.initTags = {all[1], all[0]}, .writeSelection = [&](const QList<Tag>& t) { written << t; }});
    BillTagsSelectWidget* c = nullptr;
    // The widget is looked up again on each poll, as neither it nor its groups need be there right
    // after open().
    ASSERT_TRUE(testenv::waitUntil([&] {
        c = find<BillTagsSelectWidget>(win);
        return c && !c->groupBlocks().isEmpty();
    }));
    // Style 3 marks a ticked chip; both initial tags must show it.
    EXPECT_TRUE(chipNames(c).contains(all[0].name + "/3"));
    EXPECT_TRUE(chipNames(c).contains(all[1].name + "/3"));
    // all[0] was ticked, so toggling takes it out. The selection is written at once, without a
    // confirm step: one write, holding only all[1].
    c->logic().toggle(all[0]);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0], QList<Tag>{all[1]});

    // No seeded tag contains "zzz", so the row that offers to add it appears, with the typed text
    // in quotes.
    QTest::keyClicks(c->search()->field(), QStringLiteral("zzz"));
    ASSERT_TRUE(testenv::waitUntil([&] { return !c->search()->addRow()->isHidden(); }));
    EXPECT_TRUE(c->search()->addRow()->accessibleName().contains(QStringLiteral("\"zzz\"")));
    // "ax" occurs only inside "Taxi", which shows that the search also matches in the middle of a
    // name. One match is enough to hide the add row.
    c->search()->field()->setText(QStringLiteral("ax"));
    ASSERT_TRUE(testenv::waitUntil([&] { return c->logic().matched() == 1; }));
    EXPECT_TRUE(c->search()->addRow()->isHidden());
    // A tap outside keeps the ticks: they were written already.
    win.nav->popToRoot();
    EXPECT_EQ(written.last(), QList<Tag>{all[1]});
}

TEST_F(TagScreens, TheTagDialogMarksItsColourAndRefusesBlankNames) {
    // marked is the index in the palette, or -1 when no swatch is marked.
    struct Case {
        std::optional<Tag> tag;
        std::optional<QColor> color;
        int marked;
    };
    Tag plain;
    plain.name = QStringLiteral("Taxi");
    plain.color = QStringLiteral("3792fa");
    Tag odd;
    odd.name = QStringLiteral("Odd");
    odd.color = QStringLiteral("123456");
    // With neither tag nor colour the mark is at 8, the same place as for 3792fa, so that is the
    // default. A given colour of 326BEB moves it to 9, and 123456 is not in the palette, so
    // nothing is marked.
    const QList<Case> cases{{std::nullopt, std::nullopt, 8},
                            {std::nullopt, QColor::fromRgba(0xFF326BEB), 9},
                            {plain, std::nullopt, 8},
                            {odd, std::nullopt, -1}};
    for (const Case& c : cases) {
        EditTagDialog d({.tag = c.tag, .color = c.color});
        EXPECT_EQ(d.palette()->markedIndex(), c.marked);
    }
    QString gotName;
    QColor gotColor;
    EditTagDialog d({.tag = odd, .onConfirm = [&](const QString& n, const QColor& col) {
                         gotName = n;
                         gotColor = col;
                     }});
    d.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(d.canSave());
    // Called directly, past whatever the button allows: the blank name still must not reach the
    // callback.
    d._onConfirm();
    EXPECT_TRUE(gotName.isEmpty());
    d.nameField()->setText(QStringLiteral("Odd 2"));
    d._onConfirm();
    EXPECT_EQ(gotName, QStringLiteral("Odd 2"));
    // The dialog hands back the tag's own 123456 with full alpha, although no swatch stands for
    // it.
    EXPECT_EQ(gotColor.rgba(), 0xFF123456u) << "an off-palette colour is kept";
    // Twenty letters go in and twelve stay, so the length limit also holds for text set by code.
    d.nameField()->setText(QString(20, QLatin1Char('x')));
    EXPECT_EQ(d.nameField()->text().size(), 12);
}

TEST_F(TagScreens, ManagerAddsArchivesAndTheChooserShowsTheTagOnlyUnderArchived) {
    signIn();
    KitWindow win(1200, 700);
    auto* page = new TagManagePage;
    gotoPage(win.root, page);
    // Waits for the page's first list request, so that the additions below do not run ahead of it.
    ASSERT_TRUE(testenv::waitUntil([&] { return arrived("tag/list") >= 1; }));
    TagListState* pane = page->normalPane();
    // Called directly to skip the name dialog; the pane is expected to show the new card by
    // itself.
    run(pane->_doAddNewGroup(std::nullopt, QStringLiteral("Trip")));
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->cards().size() == 1; }));
    const TagGroup trip = pane->groups().first();
    EXPECT_EQ(tag_ops::proposedColor(trip), std::nullopt) << "the bar proposes the default colour";
    // The empty group id makes Free an ungrouped tag. It stays at status 1 throughout and serves
    // as the contrast to Taxi at the end.
    run(pane->_doAddNewTag(QString(), QStringLiteral("Free"), std::nullopt, std::nullopt, false));
    EXPECT_FALSE(pane->bottomButtons()->tagSpinnerShown());
    run(pane->_doAddNewTag(trip.id, QStringLiteral("Taxi"), QStringLiteral("ff8000"), std::nullopt, true));
    // value(0) gives a default group when the list is empty, so polling is harmless even if the
    // pane is being refilled.
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->groups().value(0).tags.value_or(QList<Tag>()).size() == 1; }));
    const Tag taxi = pane->groups().first().tags->first();
    // Archived through tag_ops and not through the pane, which has to notice the change and drop
    // the tag on its own.
    ASSERT_TRUE(run(tag_ops::archiveTag(taxi)));
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->groups().first().tags.value_or(QList<Tag>()).isEmpty(); }));
    page->setPane(1);
    // The one card is Trip, now listed here because of its archived Taxi.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->archivePane()->cards().size() == 1; }));

    BillTagsSelectWidget::open(win.root, {.showStatus = true});
    BillTagsSelectWidget* c = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        c = find<BillTagsSelectWidget>(win);
        return c && !c->groupBlocks().isEmpty();
    }));
    EXPECT_FALSE(chipNames(c).join(",").contains("Taxi"));
    // Switches the chooser from normal to archived tags. Taxi must appear and Free, still at
    // status 1, must not.
    c->logic().setShownStatus(2, QString());
    ASSERT_TRUE(testenv::waitUntil([&] { return chipNames(c).join(",").contains("Taxi"); }));
    EXPECT_FALSE(chipNames(c).join(",").contains("Free"));
}

TEST_F(TagScreens, SortPagesListArchivedTagsAndCloseAfterAnOfflineSave) {
    signIn();
    seed();
    KitWindow win(390, 800);
    const auto trip = TagGroupDao().findByName(QStringLiteral("Trip"));
    auto* page = new TagSortPage(trip->id, false);
    gotoPage(win.root, page);
    // The list view is null until the page has something to sort, and order() is read only after
    // that.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->listView() != nullptr; }));
    // Taxi, Hotel and Train tickets. Without Hotel, the saved order would say nothing about its
    // place.
    EXPECT_EQ(page->order().size(), 3) << "the archived Hotel is sorted too";
    QStringList reversed = page->order();
    std::reverse(reversed.begin(), reversed.end());
    // Stands in for dragging: the page receives the complete list of ids in its new order.
    page->onReorder(reversed);
    EXPECT_TRUE(page->changed());
    standin.server().failNext({.path = "tag/reordertag", .ec = 500, .em = "offline"});
    // Turns null when the page is deleted, so the wait below never touches a dead object. Deleted
    // and merely hidden both count as closed.
    QPointer<TagSortPage> alive(page);
    run(page->save());
    EXPECT_TRUE(testenv::waitUntil([&] { return alive.isNull() || !alive->isVisible(); }));
    QStringList stored;
    for (const Tag& t : TagDao().listByGroupId(trip->id))
        stored << t.id;
    // The table keeps the new order although the server answered with an error.
    EXPECT_EQ(stored, reversed);
}

TEST_F(TagScreens, TheCurrencyManagerTogglesUnderSearchAndFollowsANewBase) {
    signIn();
    // The caches are shared by the whole process. They are cleared here and again at the end,
    // because the base currency changed below would otherwise reach other tests.
    UserApiConfigs::resetCaches();
    KitWindow win(390, 800);
    auto* page = new CurrencyManagePage(false);
    gotoPage(win.root, page);
    // The exact row count tells the full list from a filtered one, and the same number is expected
    // again once the search is cleared.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->model()->rowCount() == 143; }));
    page->searchField()->setText(QStringLiteral("Australian"));
    ASSERT_TRUE(testenv::waitUntil([&] { return page->model()->rowCount() == 1; }));
    const bool was = page->model()->rows().first().iscommon == 1;
    // Row 0 of the filtered list, not of the full one. The toggle must land on AUD, whatever its
    // position is without the filter.
    page->_toggleSelected(0);
    page->searchField()->clear();
    // Checked without waiting: clearing the field brings the full list back in the same turn.
    ASSERT_EQ(page->model()->rowCount(), 143);
    bool now = false;
    for (const Currency& c : page->model()->rows())
        if (c.symbol == "AUD") now = c.iscommon == 1;
    EXPECT_NE(now, was) << "the full list keeps the toggle";
    EXPECT_EQ(CurrencyDao().findById("AUD")->iscommon == 1, now);

    // The page is open and is not told directly; it has to follow the new base by itself.
    ASSERT_TRUE(run(base_currency::change(QStringLiteral("USD"))));
    // The row is searched by symbol, so the test does not depend on where the list places EUR.
    int eur = -1;
    for (int i = 0; i < page->model()->rowCount(); ++i)
        if (page->model()->rows()[i].symbol == "EUR") eur = i;
    ASSERT_GE(eur, 0);
    // The price is now expressed against USD, about 1.086957 for EUR. The tolerance only allows
    // for rounding.
    EXPECT_NEAR(page->model()->index(eur).data(CurrencyListModel::PriceRole).toDouble(), 1.086957, 1e-6);
    UserApiConfigs::resetCaches();
}

TEST_F(TagScreens, Screenshots) {
    signIn();
    seed();
    seedCurrencies();
    auto chooser = [](bool status) {
        // status is captured by value, because the parameter is gone by the time the step runs.
        return [status](KitWindow& w) { BillTagsSelectWidget::open(w.root, {.showStatus = status}); };
    };
    auto chooserReady = [](KitWindow& w) {
        auto* c = find<BillTagsSelectWidget>(w);
        // Groups alone are not enough: loading must be over too, or the picture could show a
        // half-filled chooser.
        return c && !c->groupBlocks().isEmpty() && !c->logic().loading();
    };
    auto managerReady = [](KitWindow& w) {
        auto* p = find<TagManagePage>(w);
        return p && !p->normalPane()->cards().isEmpty();
    };
    auto currencyRows = [](KitWindow& w) {
        auto* p = find<CurrencyManagePage>(w);
        return p && p->model()->rowCount() > 0;
    };
    shootAll({
        {"chooser", chooser(false), chooserReady},
        {"chooser_archived",
         [&](KitWindow& w) {
             chooser(true)(w);
             // Waits before switching, since find() must not return null here. The same condition
             // then serves a second time for the archived list.
             testenv::waitUntil([&] { return chooserReady(w); });
             find<BillTagsSelectWidget>(w)->logic().setShownStatus(2, QString());
         },
         chooserReady},
        {"chooser_add_row",
         [&](KitWindow& w) {
             chooser(false)(w);
             testenv::waitUntil([&] { return chooserReady(w); });
             find<BillTagsSelectWidget>(w)->search()->field()->setText(QStringLiteral("Coffee"));
         },
         [](KitWindow& w) {
             // No seeded tag matches "Coffee", so the visible add row is the sign that the search
             // has been applied.
             auto* c = find<BillTagsSelectWidget>(w);
             return c && !c->search()->addRow()->isHidden();
         }},
        {"manager", [](KitWindow& w) { TagManagePage::show(w.root); }, managerReady},
        {"manager_archived",
         [&](KitWindow& w) {
             TagManagePage::show(w.root);
             testenv::waitUntil([&] { return managerReady(w); });
             find<TagManagePage>(w)->setPane(1);
         },
         [](KitWindow& w) {
             auto* p = find<TagManagePage>(w);
             // The archive pane is tested for null first, as the condition may be asked before the
             // pane exists.
             return p && p->archivePane() && !p->archivePane()->cards().isEmpty();
         }},
        {"tag_options",
         [&](KitWindow& w) {
             TagManagePage::show(w.root);
             testenv::waitUntil([&] { return managerReady(w); });
             TagListState* pane = find<TagManagePage>(w)->normalPane();
             // Relies on seed(): whichever group comes first has a live tag, so first() is valid
             // on both lists.
             pane->_showTagOption(pane->groups().first().tags->first());
         }},
        {"tag_dialog",
         [](KitWindow& w) {
             // A tag made on the spot is enough for the dialog. Nothing is loaded, so the shot has
             // no ready condition.
             Tag t;
             t.name = QStringLiteral("Taxi");
             t.color = QStringLiteral("3792fa");
             EditTagDialog::open(w.root, {.tag = t});
         }},
        {"group_sort", [](KitWindow& w) { tag_screens::openGroupSort(w.root); },
         [](KitWindow& w) {
             auto* p = find<TagGroupSortPage>(w);
             return p && p->listView();
         }},
        {"tag_sort",
         [](KitWindow& w) { tag_screens::openTagSort(w.root, TagGroupDao().findByName(QStringLiteral("Trip"))->id); },
         [](KitWindow& w) {
             auto* p = find<TagSortPage>(w);
             return p && p->listView();
         }},
        {"convert_fee",
         [](KitWindow& w) {
             // Converts 100 USD to CNY with 5 in the fee field. The rate arrives later, so the
             // shot waits until loading is over and the rate text is filled.
             CurrencyValues v;
             v.srcSymbol = QStringLiteral("USD");
             v.srcValue = 100;
             v.srcFeeOrCoupon = 5;
             v.targetSymbol = QStringLiteral("CNY");
             v.baseSymbol = QStringLiteral("CNY");
             Asset a;
             a.currency = QStringLiteral("USD");
             CurrencyConvertDialog::open(w.root, {.billType = 2, .account = a, .values = v});
         },
         [](KitWindow& w) {
             auto* d = find<CurrencyConvertDialog>(w);
             return d && !d->logic().loading() && !d->logic().rateText.isEmpty();
         }},
        {"currency_manager", [](KitWindow& w) { CurrencyManagePage::show(w.root); }, currencyRows},
        {"currency_picker",
         [](KitWindow& w) { SelectedCurrencyListSheet::open(w.root, S::of().currency_manage_title(), {}); },
         [](KitWindow& w) {
             auto* s = find<SelectedCurrencyListSheet>(w);
             return s && !s->loading() && !s->items().isEmpty();
         }},
        {"base_picker", [](KitWindow& w) { ChooseCurrencyListSheet::open(w.root, S::of().currency_base_choose(), {}); },
         [](KitWindow& w) {
             auto* s = find<ChooseCurrencyListSheet>(w);
             return s && !s->loading() && !s->items().isEmpty();
         }},
    });
}
