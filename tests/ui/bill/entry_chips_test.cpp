/*
 * Tests the chips of the bill entry screen (image, book and currency) and what a save then writes
 * to the database. Some tests call the presenter directly through open(), while others open
 * SubmitBillPage in a window and use clicks and keys, so the path from chip to sheet, panel or
 * dialog and back is covered too. Rows that a test needs are written before the page opens. The
 * multi-currency switch, the image picker and the upload processor are shared by the whole
 * process, so tests that change them put them back.
 */
#include "entry_fixture.h"

#include "../kit_fixture.h"
#include "../layout_check_fixture.h"
#include "core/api_configs.h"
#include "core/global/configs.h"
#include "core/network/request_environment.h"
#include "core/upload/file_upload_processor.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/currency_dao.h"
#include "generated/s.h"
#include "logic/doors/bill_entry_parts.h"
#include "standin_routes.h"
#include "standin_server.h"
#include "support/currency_rows.h"
#include "support/screenshot_forms.h"
#include "support/standin_session.h"
#include "ui/base/base.h"
#include "ui/bill/submit/calculate_panel.h"
#include "ui/bill/submit/choose_category_logic.h"
#include "ui/bill/submit/choose_category_page.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/currency/currency_convert_logic.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/services.h"
#include "ui/widget/zv_chip.h"
#include "utils/kv.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"
#include "utils/ui_hooks.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace entry_chips_test {

// Stores one spending category (type 0) for the book and stamps the categories gate under the
// matching book and type, for example "7_0" for book 7.
Category seedSpendCategory(qint64 id, qint64 bookId) {
    Category c(QStringLiteral("Food %1").arg(id), 0);
    c.id = id;
    c.bookId = bookId;
    c.userid = "u1";
    CategoryDao().saveNewList("u1", {c}, 0, false);
    gateStamp(gates::categories, QString("%1_0").arg(bookId));
    return c;
}

// The hue steps by 67 degrees per number, so picture 1 (hue 67) and picture 2 (hue 134) are easy
// to tell apart in a screenshot. The directory deletes its files when it is destroyed, so it must
// outlive every use of the returned path.
QString writePng(const QTemporaryDir& dir, int n) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(QColor::fromHsv((n * 67) % 360, 180, 210));
    const QString path = dir.filePath(QStringLiteral("pick%1.png").arg(n));
    img.save(path, "PNG");
    return path;
}

// A picked image whose upload has started: its key is known, its local file still shown.
FileItemPtr uploadingImage(const QString& path, const QString& key) {
    FileItemPtr i = FileItem::fromPickedFile(path);
    i->fileKey = key;
    i->status = FileItem::STATUS_UPLOADING;
    return i;
}

// Gives null when the chip is missing or is not a ZVChip. The chip row can be rebuilt, so callers
// look a chip up again after a change and do not keep the pointer.
ZVChip* namedChip(SubmitBillPage* page, const char* name) { return qobject_cast<ZVChip*>(page->chip(name)); }

// Multi-currency on for one test: the switch is kept in memory across tests.
struct MultiCurrencyOn {
    // Tying the switch to an object's lifetime turns it off even when a failed ASSERT leaves the
    // test early.
    MultiCurrencyOn() { UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1); }
    ~MultiCurrencyOn() { UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 0); }
};

// Signs the stand-in's own user in as "u1" is elsewhere, with the token every call carries.
QString signInChipsUser(testsupport::StandinSession& session, const std::string& account) {
    const std::string uid = session.server().addUser(account, "secret12");
    const QString token = QString::fromStdString(session.signInOnThisDevice(uid));
    RequestEnvironment::instance().token = [token] { return token; };
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, token);
    Session::setUserIdForTest(user->id);
    return user->id;
}

} // namespace entry_chips_test

using namespace entry_chips_test;

TEST_F(EntryTest, TheImagePanelTakesOnlyPreparedImagesAndTheSaveStoresTheirKeys) {
    SubmitBillPresenter& page = open();
    ASSERT_TRUE(page.imageOpen());
    chooseCategory(category(11, 0));
    page.switchCoupon();
    ASSERT_TRUE(page.couponOpenNow());
    EXPECT_TRUE(page.switchImage(false, {})) << "opening needs no strip";
    EXPECT_TRUE(page.imagePanelOpen());
    EXPECT_FALSE(page.couponOpenNow()) << "the open panel closes the coupon input";

    // Three stages of an image: k1 is known by its key alone, k2 is still uploading but already
    // has a key, and the third is a bare local file without one. A bill stores keys, so the first
    // two can be taken and the third cannot.
    const FileItemPtr stored = FileItem::fromFileKey(QStringLiteral("k1"));
    const FileItemPtr started = uploadingImage(QStringLiteral("/tmp/a.png"), QStringLiteral("k2"));
    const FileItemPtr waiting = FileItem::fromPickedFile(QStringLiteral("/tmp/b.png"));
    // A single image without a key refuses the whole strip; the two ready ones are not taken on
    // their own, which the empty images() below confirms.
    EXPECT_FALSE(page.switchImage(false, {stored, started, waiting}));
    EXPECT_EQ(toasts().last(), S::of().bill_image_is_uploading());
    EXPECT_TRUE(page.imagePanelOpen()) << "the panel stays while an image waits";
    EXPECT_TRUE(page.images().isEmpty());

    EXPECT_TRUE(page.hideImagePanel(true, {stored, started}));
    EXPECT_FALSE(page.imagePanelOpen());
    EXPECT_TRUE(page.hideImagePanel(false, {})) << "a closed panel has nothing to take";
    EXPECT_EQ(page.images().size(), 2);
    type("10");
    ASSERT_TRUE(page.onSave(true));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(storedBill(added[0].id)->images, (QStringList{"k1", "k2"}));
    EXPECT_TRUE(page.images().isEmpty()) << "Add Another starts without images";
    EXPECT_FALSE(page.imagePanelOpen());

    // The second bill is typed straight after Add Another, so it would carry k1 and k2 if the
    // first save had left them behind.
    type("5");
    ASSERT_TRUE(page.onSave(false));
    ASSERT_EQ(added.size(), 2);
    EXPECT_FALSE(added[1].images.has_value()) << "no images: none, not an empty list";
    // Reads a stored bill without images as either no value or an empty list; the strict check for
    // "none" is the one on the saved object above.
    EXPECT_TRUE(storedBill(added[1].id)->images.value_or(QStringList()).isEmpty());
}

TEST_F(EntryTest, AnEditKeepsItsStoredImagesAndTheirOrder) {
    Bill b;
    b.id = 90;
    b.userid = "u1";
    b.type = 0;
    b.money = 20;
    b.bookId = -1;
    b.cateid = 11;
    b.assetid = 1;
    // The keys are deliberately not in alphabetical order, so a load or save that sorted them
    // would fail the comparisons.
    b.images = QStringList{"kb", "ka"};
    b.time = Clock::nowSeconds();
    SubmitBillPresenter& page = open({.editBill = b});
    ASSERT_EQ(page.images().size(), 2);
    EXPECT_EQ(page.images()[0]->fileKey, "kb");
    EXPECT_EQ(page.getFinalImages(), (QStringList{"kb", "ka"}));
    chooseCategory(category(11, 0));
    type("25");
    ASSERT_TRUE(page.onSave(false));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(storedBill(90)->images, (QStringList{"kb", "ka"}));
}

TEST_F(EntryTest, TheCurrencyChipBuildsTheDialogsValuesAndTakesItsAnswer) {
    MultiCurrencyOn mc;
    Asset usd = putAsset(5, "Wallet", 300, Asset::Cash);
    usd.currency = QStringLiteral("USD");
    // Written a second time because putAsset stored the account before its currency was set.
    AssetDao().insertOrReplace(usd);
    SubmitBillPresenter& page = open();
    EXPECT_EQ(page.currencyChipCode(), UserApiConfigs::getBaseCurrency()) << "no conversion: the base currency";
    EXPECT_EQ(page.currencyTap(), SubmitBillPresenter::CurrencyTap::ChooseSource);
    page.onAssetPicked(usd);
    type("100");
    chooseCategory(category(11, 0));
    EXPECT_FALSE(page.onSave(false)) << "a dollar account needs a conversion first";
    // The refused save asks the view for a conversion, passing the account's currency as the
    // suggested source, and stores nothing.
    EXPECT_EQ(view.conversions, (QList<std::optional<QString>>{QStringLiteral("USD")}));
    EXPECT_EQ(billCount(), 0);
    page.switchCoupon();
    type("4");
    const CurrencyValues spend = page.currencyValuesFor(QStringLiteral("EUR"));
    EXPECT_EQ(spend.srcSymbol, "EUR");
    EXPECT_EQ(spend.targetSymbol, "USD") << "the account's currency";
    EXPECT_DOUBLE_EQ(spend.srcValue, 100);
    // A coupon is typed as a positive 4 but travels to the dialog as a negative amount. The way
    // back turns the sign again: -2.5 in the answer shows as "2.50".
    EXPECT_DOUBLE_EQ(spend.srcFeeOrCoupon, -4);

    // The dialog's answer: amount and coupon texts, the mark and the keypad follow it.
    CurrencyValues answer = spend;
    answer.srcValue = 50;
    answer.srcFeeOrCoupon = -2.5;
    answer.targetValue = 54.2;
    view.keypadTexts.clear();
    page.onCurrencyConfirmed(answer);
    EXPECT_EQ(page.moneyText(), "50");
    EXPECT_EQ(page.couponText(), "2.50");
    EXPECT_TRUE(page.currencySet());
    EXPECT_EQ(view.keypadTexts, QStringList{"2.50"}) << "the open coupon input stays what the keypad edits";
    EXPECT_EQ(page.currencyChipCode(), "EUR");
    EXPECT_EQ(page.currencyTap(), SubmitBillPresenter::CurrencyTap::ShowExisting);

    // The transfer tab names a missing account, and a pair in the base currency needs nothing.
    page.setCurrencyValues(std::nullopt);
    page.onBillTypeChanged(2);
    struct Case {
        std::optional<qint64> out, in;
        QString toast;
        SubmitBillPresenter::CurrencyTap tap;
    };
    // The cases run from no account, to an outgoing one only, to a pair that needs no conversion,
    // to dollars going into the base currency. The last must stay last, because the check after
    // the loop reads the accounts it leaves selected.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, S::of().error_no_transfer_out_asset(), SubmitBillPresenter::CurrencyTap::None},
        {1, std::nullopt, S::of().error_no_transfer_in_asset(), SubmitBillPresenter::CurrencyTap::None},
        {1, 2, S::of().no_need_currency_convert(), SubmitBillPresenter::CurrencyTap::None},
        {5, 1, QString(), SubmitBillPresenter::CurrencyTap::ConvertTransfer},
    };
    for (const Case& c : cases) {
        page.onSetAsset(2, c.out ? std::optional<Asset>(asset(*c.out)) : std::nullopt);
        page.inAssetProvider().set(c.in ? std::optional<Asset>(asset(*c.in)) : std::nullopt);
        // The count before the tap is the index a new toast would get. Reading it with value()
        // gives an empty string when no toast came, so a missing toast fails the comparison
        // instead of reading out of range.
        const qsizetype before = toasts().size();
        EXPECT_EQ(page.currencyTap(), c.tap) << c.toast.toStdString();
        if (c.toast.isEmpty())
            EXPECT_EQ(toasts().size(), before);
        else
            EXPECT_EQ(toasts().value(before), c.toast);
    }
    // Still on the pair from the final case, account 5 to account 1, so the source is the outgoing
    // account's currency and the target the incoming one's.
    const CurrencyValues transfer = page.currencyValuesFor(std::nullopt);
    EXPECT_EQ(transfer.srcSymbol, "USD");
    EXPECT_EQ(transfer.targetSymbol, UserApiConfigs::getBaseCurrency());
}

TEST_F(EntryTest, ASaveFromAForeignAccountOpensTheConversionAndTheNextSaveStoresIt) {
    testsupport::StandinSession session;
    const QString uid = signInChipsUser(session, "convert@example.com");
    MultiCurrencyOn mc;
    CurrencyConvertor::resetForTest();
    // The server and the local table get the same rate of 7.1, so the dialog works with one figure
    // whichever of them it reads.
    standin::setCurrencyRate(session.server().store(), "USD", 7.1);
    CurrencyDao().saveAll({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 7.1)});
    // Owned by the id from the sign-in, since the page now works for that user and not for the
    // fixture's "u1".
    Asset usd(uid);
    usd.id = 61;
    usd.name = "Dollars";
    usd.money = 1000;
    usd.currency = QStringLiteral("USD");
    usd.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(usd);
    Category food(QStringLiteral("Food"), 0);
    food.id = 11;
    food.bookId = -1;

    KitWindow win(1200, 700);
    installScreenParts();
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    ASSERT_TRUE(page->currencyChip());
    EXPECT_EQ(page->currencyChip()->text(), UserApiConfigs::getBaseCurrency());
    page->presenter().categoryNotifier(0)->select(food);
    page->presenter().onAssetPicked(usd);
    // Types 100 with real key events on the page, so the route from keyboard to keypad is part of
    // the test.
    for (int key : {Qt::Key_1, Qt::Key_0, Qt::Key_0})
        QTest::keyClick(page, Qt::Key(key));
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    EXPECT_EQ(billCount(), 0) << "the first save only opens the conversion";
    CurrencyConvertDialog* dialog = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (dialog = win.window->findChild<CurrencyConvertDialog*>()); }));
    EXPECT_EQ(dialog->logic().values().srcSymbol, "USD") << "the account's currency is the source";
    // Confirming makes sense only once loading has ended and the target amount is filled in, which
    // happens some time after the dialog appears.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return !dialog->logic().loading() && !dialog->logic().targetText.isEmpty(); }, 5000));
    dialog->confirm();
    KitWindow::settle();
    ASSERT_TRUE(page->presenter().currencyValues());
    EXPECT_TRUE(page->presenter().currencySet());
    EXPECT_EQ(page->currencyChip()->text(), "USD");

    // The same key now saves, because the confirmed conversion is held by the presenter.
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1);
    const Bill saved = storedBills().first();
    ASSERT_TRUE(saved.getCurrencyExtra());
    EXPECT_EQ(saved.getCurrencyExtra()->srcSymbol, "USD");
    EXPECT_DOUBLE_EQ(saved.getCurrencyExtra()->srcValue, 100);
    EXPECT_DOUBLE_EQ(saved.money, 100);
    // The account starts at 1000 and drops by the 100 typed, in its own currency; taking off the
    // converted amount would give a different balance.
    EXPECT_DOUBLE_EQ(balance(61), 900) << "the dollar account loses the dollars";
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 0);
}

TEST_F(EntryTest, TheBookChipPicksAVisibleBookAndTheSaveWritesIt) {
    Book trip(7, "u1");
    trip.name = QStringLiteral("Trip");
    trip.createtime = 100;
    Book old(8, "u1");
    old.name = QStringLiteral("Old");
    // With visible set to 0 the book is in the database but must not be offered. That leaves Trip
    // and Daily, the two items the wait below expects.
    old.visible = 0;
    BookDao().insertOrReplace(trip);
    BookDao().insertOrReplace(old);
    Book initial(-1, "u1");
    initial.name = QStringLiteral("Daily");
    BookDao().insertOrReplace(initial);
    gateStamp(gates::bookList, QStringLiteral("1"));
    const Category tripFood = seedSpendCategory(71, 7);

    KitWindow win(1200, 700);
    installScreenParts();
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    ZVChip* chip = namedChip(page, "book");
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    ChooseBookSheet* sheet = nullptr;
    // The sheet may exist before its list is filled, so the wait asks for both the sheet and its
    // two books.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = win.window->findChild<ChooseBookSheet*>();
        return sheet && sheet->items().size() == 2;
    }));
    for (const Book& b : sheet->items())
        EXPECT_NE(b.bookid, 8) << "hidden books are not offered";
    EXPECT_TRUE(sheet->selection().contains(page->presenter().getCurrentBook().bookid));
    for (const Book& b : sheet->items())
        if (b.bookid == 7) sheet->choose(b);
    KitWindow::settle();
    EXPECT_EQ(win.nav->topContent(), page) << "a pick closes the sheet";
    EXPECT_EQ(page->presenter().getCurrentBook().bookid, 7);
    ASSERT_TRUE(namedChip(page, "book"));
    // The chip is looked up again after the pick, so the text comes from the one now on the page
    // and not from the pointer taken before.
    EXPECT_EQ(namedChip(page, "book")->text(), "Trip");

    // This category belongs to book 7, so the bill is saved with a category of the book just
    // picked.
    page->presenter().categoryNotifier(0)->select(tripFood);
    QTest::keyClick(page, Qt::Key_8);
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1);
    EXPECT_EQ(storedBills().first().bookId, 7);
}

TEST_F(EntryTest, TheImageChipOpensTheStripAndEnterSavesThePickedImages) {
    testsupport::StandinSession session;
    signInChipsUser(session, "images@example.com");
    imageUploadProcessor().resetForTest();
    KV::saveUserBool("bill_image_tips_showv2", true);
    QTemporaryDir picks;
    const QStringList files{writePng(picks, 1), writePng(picks, 2)};
    // Replaces the system file dialog, which a test could not operate, with a function that
    // returns the two prepared files. It holds its own copy of the list, and it stays installed
    // until it is cleared at the end.
    ImagePanelWidget::setPickerForTest([files](QWidget*) { return files; });
    Category food(QStringLiteral("Food"), 0);
    food.id = 11;
    food.bookId = -1;

    KitWindow win(390, 800);
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    page->presenter().categoryNotifier(0)->select(food);
    QTest::keyClick(page, Qt::Key_1);
    QTest::keyClick(page, Qt::Key_2);
    // The chip row is rebuilt after typing; take the chip that stays.
    KitWindow::settle();
    ZVChip* chip = namedChip(page, "image");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), S::of().image());
    QTest::mouseClick(chip, Qt::LeftButton);
    KitWindow::settle();
    ImagePanelWidget* strip = page->imageStrip();
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(page->keypad()->isVisible()) << "the strip covers the keypad";
    // The marked state is read from a freshly found chip, since opening the strip may have rebuilt
    // the row.
    ASSERT_TRUE(namedChip(page, "image"));
    EXPECT_TRUE(namedChip(page, "image")->isMarked());
    // The grid's server answer may land now; it is no tap and leaves the strip open.
    page->categoryPage(0)->logic().onRefreshed({food});
    KitWindow::settle();
    EXPECT_EQ(page->imageStrip(), strip);
    QTest::mouseClick(strip->addCell(), Qt::LeftButton);
    ASSERT_EQ(strip->images().size(), 2);
    // The keys are there right after the pick, before the uploads have finished, and that is what
    // lets Enter save without waiting for them.
    const QStringList keys = *strip->getImageKeys();
    ASSERT_EQ(keys.size(), 2);
    const QList<FileItemPtr> picked = strip->images();

    page->setFocus();
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1) << "Enter with the panel open keeps the images just picked";
    // Compares the whole list, so the stored keys must match the strip in order as well as in
    // content.
    EXPECT_EQ(storedBills().first().images, keys);
    EXPECT_DOUBLE_EQ(storedBills().first().money, 12);
    testenv::waitUntil(
        [&] {
            for (const FileItemPtr& i : picked)
                if (i->status != FileItem::STATUS_DONE && i->status != FileItem::STATUS_FAILED) return false;
            return true;
        },
        10000);
    // Both calls clear process-wide state, so a later test meets neither the fake picker nor
    // entries from these uploads.
    ImagePanelWidget::setPickerForTest({});
    imageUploadProcessor().resetForTest();
}

TEST_F(EntryTest, TheEntryLooksRightWithAnImageStripAndAForeignCurrency) {
    MultiCurrencyOn mc;
    KV::saveUserBool("bill_image_tips_showv2", true);
    seedSpendCategory(11, -1);
    gateStamp(gates::assets);
    QTemporaryDir picks;
    // Both images carry keys, without which the panel would refuse to take them. Their files live
    // in picks, which is declared first and is therefore destroyed after the list.
    const QList<FileItemPtr> images{uploadingImage(writePng(picks, 1), "k1"), uploadingImage(writePng(picks, 2), "k2")};
    installScreenParts();
    struct Case {
        const char* name;
        std::function<void(SubmitBillPage*)> build;
    };
    const Case cases[] = {
        {"entry_image_strip",
         [&](SubmitBillPage* p) {
             // Opens the panel with nothing, then closes it handing over the two images, so the
             // presenter holds them before the page itself opens its strip with pictures in it.
             p->presenter().switchImage(false, {});
             p->presenter().switchImage(true, images);
             p->switchImage();
         }},
        {"entry_foreign_currency",
         [](SubmitBillPage* p) {
             // Takes the values the dialog would have been given and answers in its place: 25
             // dollars at 7.1 make 177.5.
             CurrencyValues v = p->presenter().currencyValuesFor(QStringLiteral("USD"));
             v.srcValue = 25;
             v.targetValue = 177.5;
             p->presenter().onCurrencyConfirmed(v);
         }},
    };
    for (const Case& c : cases) {
        // Each case is built again in a new window for every theme and size, so no picture
        // inherits the state of the one before.
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
            KitWindow win(s.w, s.h);
            SubmitBillPage* page = SubmitBillPage::open(win.root, {});
            for (int i = 0; i < 5; ++i)
                KitWindow::settle();
            c.build(page);
            for (int i = 0; i < 10; ++i)
                KitWindow::settle();
            // The condition is never true, so this is a fixed pause of 150 ms before the picture
            // is taken.
            testenv::waitUntil([] { return false; }, 150);
            const QString file = QString("%1/%2_%3_%4x%5.png").arg(screenshots::dir(), c.name, theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
        });
    }
}

TEST_F(EntryTest, AmountsTheRecordsCouldNotReadBackAreRefusedAtSave) {
    MultiCurrencyOn mc;
    Asset usd = putAsset(5, "Wallet", 300, Asset::Cash);
    usd.currency = QStringLiteral("USD");
    AssetDao().insertOrReplace(usd);
    // The balance sits just under 9e13. Adding 99999999 gives 90000099899999, just over it,
    // although the typed amount is well within the keypad's ten digits.
    putAsset(6, "Vault", 8.99999999e13, Asset::Cash);
    struct Case {
        const char* what;
        qint64 account;
        double typed;
        double target; // 0: no conversion
        double base;
    };
    // Each case pushes exactly one figure too far while the others stay ordinary, so a check that
    // covered just the target, the base or the balance would let one of them through. The third
    // has no conversion, and its zeros skip that step below.
    const Case cases[] = {
        {"a converted amount beyond the limit", 5, 100, 1e14, 700},
        {"a base amount beyond the limit", 5, 100, 100, 1e14},
        {"a balance moved beyond the limit", 6, 99999999, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubmitBillPresenter& page = open({.initType = 1});
        page.onAssetPicked(asset(c.account));
        // The 'f' format with no decimals writes out all the digits. The default format would turn
        // 99999999 into "1e+08", which cannot be typed on the keypad.
        type(QString::number(c.typed, 'f', 0));
        chooseCategory(category(21, 1));
        if (c.target > 0) {
            CurrencyValues answer = page.currencyValuesFor(QStringLiteral("EUR"));
            answer.srcValue = c.typed;
            answer.targetValue = c.target;
            answer.baseValue = c.base;
            page.onCurrencyConfirmed(answer);
        }
        // Taken before the save, so the last check shows that a refusal leaves the account
        // untouched and not just that no bill was written.
        const double before = balance(c.account);
        EXPECT_FALSE(page.onSave(false));
        EXPECT_EQ(toasts().last(), S::of().bill_money_too_large());
        EXPECT_EQ(billCount(), 0);
        ASSERT_TRUE(AssetDao().findById(c.account)) << "the account stays readable";
        EXPECT_DOUBLE_EQ(balance(c.account), before);
    }
}

TEST_F(EntryTest, AConversionAtAnEndlessRateIsRefusedByTheDialog) {
    CurrencyValues v;
    v.srcSymbol = QStringLiteral("USD");
    v.targetSymbol = QStringLiteral("CNY");
    v.baseSymbol = QStringLiteral("CNY");
    v.srcValue = 100;
    CurrencyConvertLogic logic(0, std::nullopt, v);
    logic.setRows(testsupport::currencyRow("USD", 7.1), testsupport::currencyRow("CNY", 1),
                  testsupport::currencyRow("CNY", 1));
    // The texts are set directly, as if typed, so nothing is recalculated until
    // _onPriceValueChanged() runs. It has to follow every such change, or confirm() would judge
    // the earlier amount.
    logic.srcText = QStringLiteral("100");
    // 100 at this rate comes to 1e14, the same size of amount that the save refuses in the test
    // above. At 7.1 it is 710 and passes.
    logic.rateText = QStringLiteral("1000000000000");
    logic._onPriceValueChanged();
    EXPECT_FALSE(logic.confirm());
    EXPECT_EQ(toasts().last(), S::of().bill_money_too_large());
    logic.rateText = QStringLiteral("7.1");
    logic._onPriceValueChanged();
    EXPECT_TRUE(logic.confirm()) << "a sane rate goes through";
}
