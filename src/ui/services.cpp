#include "ui/services.h"
#include "ui/base/accessibility.h"

#include "assetrecord/asset_record_screens.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/crash/appcenter/app_center_error_uploader.h"
#include "core/global/root_hooks.h"
#include "core/goto_handler.h"
#include "core/l10n/language_manager.h"
#include "core/l10n/language_provider.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "core/sync/data_syncer_v2.h"
#include "core/upload/file_upload_processor.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "logic/account/login_completion_logic.h"
#include "logic/book/book_list_presenter.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/bill_entry_parts.h"
#include "logic/doors/bill_sheet_doors.h"
#include "logic/doors/book_doors.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/feedback_doors.h"
#include "logic/doors/home_parts.h"
#include "logic/doors/home_routes.h"
#include "logic/doors/picker_doors.h"
#include "logic/doors/settings_doors.h"
#include "logic/doors/stat_doors.h"
#include "logic/doors/stat_parts.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "pellora_client/pellora_helper.h"
#include "ui/account/account_info_page.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/account/location_widget.h"
#include "ui/account/login_page.h"
#include "ui/account/login_tips_widget.h"
#include "ui/account/loginrecord/login_record_manage.h"
#include "ui/account/register_pages.h"
#include "ui/asset/asset_screens.h"
#include "ui/asset/detail/asset_helper.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"
#include "ui/auto/shortcuts/shortcuts_settings_page.h"
#include "ui/auto/xcallback/x_callback_handler_logic.h"
#include "ui/baoxiao/baoxiao_manage_page.h"
#include "ui/base/base.h"
#include "ui/base/kit_ui_host.h"
#include "ui/base/navigator.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"
#include "ui/bill/list/pack/bill_list_by_pack_page.h"
#include "ui/bill/setting/bill_show_setting_page.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/book/book_list_page.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/book/book_screens.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/card/card_screens.h"
#include "ui/category/category_manage_logic.h"
#include "ui/category/category_manage_page.h"
#include "ui/category/category_submit_page.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/cycle/cycle_screens.h"
#include "ui/export/export_page.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_submit_page.h"
#include "ui/home_page/budget/budget_entry_for_mobile.h"
#include "ui/home_page/client_configs_logic.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"
#include "ui/homeactive/home_activity_banner.h"
#include "ui/icons/icon_set.h"
#include "ui/import/import_list_page.h"
#include "ui/import/import_page.h"
#include "ui/parts/bill/bill_list_by_filter_sheet.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/currency/currency_convert_dialog.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/parts/tags/select/bill_tags_select_widget.h"
#include "ui/refund/refund_submit_page.h"
#include "ui/savingplan/saving_plan_screens.h"
#include "ui/search/search_page.h"
#include "ui/settings/settings_page.h"
#include "ui/share/yearcard/share_card_entry_widget.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/sync/sync_entry_widget.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/theme/app_theme.h"
#include "ui/userlog/user_log_page.h"
#include "ui/webview/webview_page.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/core_ports.h"
#include "utils/ui_hooks.h"

#include "utils/log_categories.h"
#include <QtCore/QTimer>

void installServices() {
    ports::install(&AccountManager::signedInUser());
    ports::install(&LanguageManager::chosenLocale());
    ports::install(&BookManager::currentBookService());
    ports::install(&UserApiConfigs::moneyDisplay());
    ports::install(&UserApiConfigs::resourceHosts());
    ports::install(&BookDao::bookLookup());
    ports::install(&UserLogDao::coreWriter());
    ports::install(&requestLayerClient());
    static RequestEnvironment requests = RequestEnvironment::programWiring();
    ports::install(&requests);
    ports::install(&kitUiHost());
    dataSyncerV2().installAsSyncer();
    AppTheme::install();
    // Registering a font empties Qt's font cache: the icon font comes before any text is laid out,
    // so the text faces are opened once and not again at the first paint.
    IconSet::ensureFont();
    WebViewPage::registerGotoTarget();
    BillShowSettingPage::registerLink();
    // The sync's push failures go to App Center.
    ports::install(&AppCenterErrorUploader::failureLog());
    ports::install(static_cast<ports::Feedback*>(&PelloraHelper::instance()));
    installScreenParts();
    ports::install(&ShortcutsHandler::service());
}

namespace services_impl {

// The asset list as the home page asks for it: the phone frame refreshes its tab through
// HomeAssetList.
class HomeAssetListPage : public AssetListPage, public home_routes::HomeAssetList {
public:
    explicit HomeAssetListPage(AssetListPage::Options o) : AssetListPage(o) {}
    QCoro::Task<void> doRefresh(bool force) override { return presenter()->doRefresh(force); }
};

// Assets: the "assets" menu page; its add, hidden and group actions are the home's openers of
// those screens, each left out until its screen registers.
void installAssetScreens() {
    home_routes::registerPage(QStringLiteral("assets"), [](const home_routes::PageArgs& args) -> QWidget* {
        return new HomeAssetListPage({.inPager = args.inPager});
    });
    home_routes::registerOpener(QStringLiteral("asset_add"), &asset_screens::openAddAsset);
    asset_screens::install();
    home_routes::registerOpener(QStringLiteral("hidden_assets"), &HideAssetListPage::open);
    home_routes::registerOpener(QStringLiteral("asset_groups"), &AssetGroupPage::open);
    AssetHelper::install();
    asset_record_screens::install();
    AssetDoors& doors = assetDoors();
    doors.stat = [](QWidget* context, const Asset& asset) { SingleStatPage::startAsset(context, asset); };
    const std::pair<const char*, std::function<void(QWidget*)>*> openers[] = {
        {"asset_add", &doors.addAsset},
        {"hidden_assets", &doors.hiddenAssets},
        {"asset_groups", &doors.assetGroups},
        {"installment_add", &doors.addInstallment}};
    for (const auto& [key, door] : openers) {
        const QString name = QString::fromLatin1(key);
        if (home_routes::hasOpener(name)) *door = [name](QWidget* c) { home_routes::open(c, name); };
    }
    if (home_routes::hasPage(QStringLiteral("settings")))
        doors.settings = [](QWidget* c) { home_routes::openPage(c, QStringLiteral("settings")); };
    if (billDoors().repeatTasks)
        doors.installments = [](QWidget* c) {
            if (billDoors().repeatTasks) billDoors().repeatTasks(c, 0);
        };
}

// Settings: the "settings" menu page, its links and the screens of other areas it shows.
void installSettingsScreens() {
    SettingsDoors& d = settingsDoors();
    d.clearBook = [] { return new ClearBookPage(BookManager::instance().currentBook()); };
    d.category = [] {
        return new CategoryManagePage(category_manage_logic::managedBook(BookManager::instance().currentBook().bookid),
                                      0);
    };
    d.currency = [] { return new CurrencyManagePage(false); };
    d.billShow = [] { return new BillShowSettingPage; };
    d.openCurrency = &CurrencyManagePage::show;
    d.openTagManage = &TagManagePage::show;
    d.openLoginRecords = &LoginRecordManagePage::start;
    d.openUserLog = &UserLogPage::open;
    d.baseCurrencyRow = [] { return new BaseCurrencyWidget(false); };
    d.locationRow = [] { return new LocationWidget; };
    d.setPin = &startPinCodeSetup;
    SettingsPage::install();
}

// The kit's ties to what it does not know: the amount colour switch, the network manager of
// pictures, the theme's restyle on a new language; and the accessibility interfaces.
void installKitHooks() {
    kit::installAccessibility();
    setMoneyColorSwitch(&UserApiConfigs::getMoneyColorFlag);
    NetworkImageCache::setNetwork(
        {.manager = [] { return ::SharedHttpClient::get()->nam; }, .release = [] { ::SharedHttpClient::drop(); }});
    // Once: tests wire the program again for every test.
    static const QMetaObject::Connection language = QObject::connect(
        &languageProvider(), &LanguageProvider::changed, AppTheme::notifier(), [] { AppTheme::languageChanged(); });
    Q_UNUSED(language);
}

} // namespace services_impl

using services_impl::installAssetScreens;
using services_impl::installKitHooks;
using services_impl::installSettingsScreens;

void installScreenParts() {
    installKitHooks();
    listenForSyncedBills();
    // The home's pages open over the home through the navigator.
    home_routes::setPagePusher([](QWidget* context, QWidget* page) { gotoPage(context, page); });
    // Feedback: the menu's "feedback" page, its submit and detail pages, the "feedback" link.
    feedbackDoors().openSubmit = [](const QWidget* context, const QString& initialText) {
        FeedbackSubmitPage::open(context, initialText);
    };
    feedbackDoors().openDetail = [](const QWidget* context, const pellora::Feedback& f) {
        FeedbackDetailPage::open(context, std::nullopt, f);
    };
    FeedbackDetailPage::install();
    FeedbackListPage::install();
    AvatarSlot::setFactory([](const AvatarSlot::Options& o, std::function<void(const QString&)> onChanged) -> QWidget* {
        AvatarChangeWidget::Options w;
        w.avatar = o.avatar;
        w.showActions = o.showActions;
        w.foldable = o.foldable;
        w.confirmRandom = o.confirmRandom;
        w.onChanged = std::move(onChanged);
        return new AvatarChangeWidget(std::move(w));
    });
    // Bill entry: the one door for "Try it out", the desktop actions and later the home page.
    RootHooks::setOpenBillEntry([](QObject* context, int initType) {
        const QWidget* w = linkContext(context);
        if (!w) {
            qCWarning(lcUi) << "bill entry: no window to open in";
            return;
        }
        SubmitBillPage::open(w, {.initType = initType});
    });
    // Bill rows and the detail sheet: edit and copy open the bill entry.
    billDoors().submitBill = [](const QWidget* context, const Bill& bill, bool isCopy) {
        SubmitBillPage::open(context, {.editBill = bill, .isCopy = isCopy});
    };
    // Sign-in loads the client configuration and the visible books before it completes.
    LoginInitSteps::install({
        .refreshClientConfigs = [](bool notify) { return home_page_initer::refresh_client_configs(notify); },
        .loadBooks = [](int visible) -> QCoro::Task<std::optional<QList<Book>>> {
            BookListPresenterImpl presenter;
            std::optional<QList<Book>> books = co_await presenter.loadFromAPI(visible);
            co_return books;
        },
        .saveNewBookList = [](const QList<Book>& books,
                              int visible) { BookListPresenterImpl::saveNewBookList(books, visible); },
    });
    // Home: the account screens its menu headers open.
    home_routes::registerOpener(QStringLiteral("profile"), [](QWidget* c) { gotoPage(c, new AccountInfoPage); });
    const auto openLogin = [](QWidget* c) { gotoPage(c, new LoginPage); };
    home_routes::registerOpener(QStringLiteral("login"), openLogin);
    // Home lists, with the account's welcome card and sign-in hint, the first sync's card and the
    // announcements.
    main_bill_list::registerSlot();
    HomeParts& home = homeParts();
    home.welcomeCard = [] { return new LoginTipsWidget; };
    home.signInHint = &login_pop::buildLoginTips;
    home.syncEntry = [] { return new SyncEntryWidget; };
    home.activityBanner = [] { return new HomeActivityBanner; };
    home.openSignIn = openLogin;
    // Budgets: the "budgets" menu page, the "open_budget" link and the home list's budget card.
    BudgetManagePage::install();
    BudgetEntryForMobile::install();
    installHomeBudgetProviders();
    // The home list's weekly card and the providers behind it.
    WeeklyEntryWidget::install();
    weekly_entry::installWeeklyEntryProviders();
    // Categories: the bill entry's grid and add action open the manager and the sub-category form.
    BillEntryParts& entry = BillEntryParts::instance();
    entry.manageCategories = [](QWidget* c, qint64 bookId, int tab) {
        CategoryManagePage::start(c, category_manage_logic::managedBook(bookId), tab);
    };
    entry.addSubCategory = [](QWidget* c, const Category& parent) {
        gotoPage(c, new CategorySubmitPage({.type = 0, .parent = parent}));
    };
    main_bill_list_pc::registerSlot();
    main_dashboard::registerSlot();
    // Statistics: the desktop action, the shortcut, the home's statistics doors and budget rows.
    BillStatPage::install();
    SingleStatPage::install();
    calendar_hub::registerRoutes();
    // Day headers and calendar days open the entry at their date.
    home_routes::setBillEntryOpener([](QWidget* context, const home_routes::BillEntryOptions& o) {
        SubmitBillArgs args{.initType = o.initType};
        if (o.billTime) args.billTime = QDateTime::fromSecsSinceEpoch(*o.billTime);
        args.initAssetId = o.initAssetId;
        args.transferInAssetId = o.transferInAssetId;
        SubmitBillPage::open(context, std::move(args));
    });
    // Bill images: the upload queue goes on with what an earlier run left, once the loop runs.
    QTimer::singleShot(0, [] { imageUploadProcessor().restore(); });
    // Bill pages pick a book with the book area's picker.
    billDoors().chooseBook = [](const QWidget* context, const QString& title, qint64 selectedId,
                                std::function<void(const Book&, QWidget*)> onSelect) {
        ChooseBookSheet::open(context, {.title = title,
                                        .filter = 1,
                                        .single = true,
                                        .initialSelectedId = selectedId,
                                        .onSelect = std::move(onSelect)});
    };
    // The category chooser's book action (a deleted category's replacement may lie in another book).
    ChooseCategorySheetWidget::setBookPicker([](const QWidget* context, const QString& title, qint64 selectedId,
                                                std::function<void(const Book&)> onPicked) {
        ChooseBookSheet::open(context, {.title = title,
                                        .filter = 1,
                                        .single = true,
                                        .initialSelectedId = selectedId,
                                        .onSelect = [onPicked = std::move(onPicked)](const Book& b, QWidget* sheet) {
                                            if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                            onPicked(b);
                                        }});
    });
    // The bill's detail sheet for the automatic recording's log; the statistics overview's
    // yearly report.
    billSheetDoors().preview = [](const QWidget* context, const Bill& bill, bool withBindBills, bool editable) {
        showBillPreviewSheet(context, bill, {.withBindBills = withBindBills, .editable = editable});
    };
    statParts().yearReportEntry = [] { return new ShareCardEntryWidget({}); };
    // The detail sheet's image row opens the preview.
    // Keys still waiting for their upload show their local copies there.
    billDoors().imagePreview = [](const QWidget* context, const QStringList& keys, int index) {
        QList<FileItemPtr> items;
        for (const QString& key : keys)
            items.append(FileItem::fromFileKey(key));
        ImagePreviewPage::open(context, items, index);
    };
    // The pickers' own actions: a new account, the book, currency and tag managers.
    pickerDoors().newAsset = [](const QWidget* context) { asset_screens::openAssetTypeChoice(context, false); };
    pickerDoors().bookList = [](const QWidget* context) { BookListPage::start(context); };
    pickerDoors().currencyManager = [](const QWidget* context) { CurrencyManagePage::show(context); };
    pickerDoors().tagManager = [](const QWidget* context) { TagManagePage::show(context); };
    // Books: the home's book entry, "open_book" and the month picker's book form; the book's
    // categories and the form's cover preview (the home's header card).
    book_screens::install();
    bookDoors().manageCategories = [](const QWidget* context, const Book& book, int tab) {
        CategoryManagePage::start(context, book, tab);
    };
    bookDoors().coverPreview = [](std::optional<QString> cover) -> QWidget* {
        return new MainHeaderWidget(nullptr, std::move(cover), true);
    };
    // Tags and currencies: the bill entry's tag chooser and the "open_currency" link.
    BillEntryParts::instance().chooseTags = [](QWidget* context, const QList<Tag>& chosen,
                                               std::function<void(const QList<Tag>&)> onDone) {
        BillTagsSelectWidget::open(context, {.initTags = chosen, .writeSelection = std::move(onDone)});
    };
    // The bill entry's currency chip and its save's conversion; its book chip.
    BillEntryParts::instance().convertCurrency = [](QWidget* context, int billType, const std::optional<Asset>& account,
                                                    const CurrencyValues& values,
                                                    std::function<void(const CurrencyValues&)> onConfirm) {
        CurrencyConvertDialog::open(
            context, {.billType = billType, .account = account, .values = values, .onConfirm = std::move(onConfirm)});
    };
    BillEntryParts::instance().chooseCurrency = [](QWidget* context, std::function<void(const QString&)> onPick) {
        SelectedCurrencyListSheet::open(context, S::of().currency_manage_title(),
                                        [onPick = std::move(onPick)](const Currency& c) { onPick(c.symbol); });
    };
    BillEntryParts::instance().chooseBook = [](QWidget* context, const Book& current,
                                               std::function<void(const Book&)> onPick) {
        ChooseBookSheet::open(context, {.title = S::of().title_choose_book(),
                                        .filter = 1,
                                        .single = true,
                                        .initialSelectedId = current.bookid,
                                        .onSelect = [onPick = std::move(onPick)](const Book& b, QWidget* sheet) {
                                            if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                            onPick(b);
                                        }});
    };
    GotoHandler::instance().registerTarget(QStringLiteral("open_currency"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        if (!w) return false;
        CurrencyManagePage::show(w);
        return true;
    });
    // Search: the "search" menu page and link.
    SearchPage::install();
    // Filtered bill lists: the budget card's flag sheet, an account's month of the asset line and
    // the "import_pack" link.
    budget_openers::setOpenFlaggedBills(&bill_list_sheets::openFlagged);
    statDoors().assetBills = [](const QWidget* context, const Asset& asset, const DateFilter& period,
                                bool showInitialAmount, const QString& title) {
        auto shown = std::make_shared<const Asset>(asset);
        AbsBillListByFilterState::open(context, [shown, period, showInitialAmount, title] {
            AbsBillListByFilterSheet sheet;
            sheet.sheet.title = title;
            sheet.filters.date = period;
            return new BillListByAsset(std::move(sheet), shown, showInitialAmount);
        });
    };
    BillListByImportPack::install();
    // Refunds and reimbursement packs: the detail sheet's refund, the type-20 edit, the pack row.
    RefundSubmitPage::install();
    // Installments: the "install_repeat" menu page, the "open_repeat" link, the source row of an
    // installment bill and the opener "installment_add".
    cycle_screens::install();
    // Saving plans: the "saving_plan" menu page.
    saving_plan_screens::install();
    // The card wallet: the "cards" menu page.
    card_screens::install();
    BaoxiaoPackDetailPage::install();
    // Reimbursements: the "baoxiao" page of the menu and the home list's reimbursement card; the
    // manager that the statistics and the older reimbursement marking of a bill open.
    BxManagePage::install();
    billDoors().bxManage = [](const QWidget* context) { gotoPage(context, new BxManagePage(0)); };
    // Before the asset screens: their currency fields open the settings once it is registered.
    installSettingsScreens();
    installAssetScreens();
    // Automatic recording: the host's payloads, the x-callback links and the settings page
    // ("auto_record", which the settings list opens).
    ShortcutsHandler::install();
    XCallbackHandler::install();
    XCallbackHandler::openers().addBill = [](QObject* context, const Bill& bill,
                                             std::function<void(const Bill&)> afterSave) {
        const QWidget* w = linkContext(context);
        if (!w) return;
        SubmitBillPage::open(w, {.editBill = bill, .fromAuto = true, .afterSave = std::move(afterSave)});
    };
    XCallbackHandler::openers().autoRecordPage = [](QObject* context) {
        if (const QWidget* w = linkContext(context)) ShortcutsSettingsPage::open(w);
    };
    home_routes::registerOpener(QStringLiteral("auto_record"), &ShortcutsSettingsPage::open);
    // Export: the "export" page (a settings row and pane), its opener and the "open_export" link.
    ExportPage::install();
    home_routes::registerPage(QStringLiteral("export"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new ExportPage; });
    home_routes::registerOpener(QStringLiteral("export"), [](QWidget* c) { ExportPage::open(c); });
    // Import: the "import" page, its opener (signed-in users only), the history and "open_import".
    ImportPage::install();
    home_routes::registerPage(QStringLiteral("import"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new ImportPage; });
    home_routes::registerOpener(QStringLiteral("import"), [](QWidget* c) { ImportPage::open(c); });
    home_routes::registerOpener(QStringLiteral("import_history"), [](QWidget* c) { ImportList::open(c); });
}
