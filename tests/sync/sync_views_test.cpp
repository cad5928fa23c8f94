#include "support/screenshot_forms.h"
#include "sync_fixture.h"

#include "generated/s.h"
#include "ui/base/toast.h"
#include "ui/parts/sync/sync_ing_action_button.h"
#include "ui/sync/sync_entry_logic.h"
#include "ui/sync/sync_entry_widget.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

class SyncViewsTest : public SyncTest {};

TEST_F(SyncViewsTest, EntryCardInvitesShowsProgressAndHidesOncePulled) {
    // With two bills a page, three bills take two pages, so the count shown goes to 2 and then to
    // 3. The texts checked below depend on these two numbers.
    server->setPullPageSize(2);
    std::vector<standin::Json> bills;
    for (int i = 1; i <= 3; ++i)
        bills.push_back(serverBill(i, "s"));
    server->putBillsAs(uid.toStdString(), bills);

    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* card = new SyncEntryWidget(&syncer(), &window);
    auto* spinnerButton = new SyncIngActionButton(&window);
    col->addWidget(spinnerButton);
    col->addWidget(card);
    col->addStretch(1);
    window.resize(390, 300);
    window.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(card->lineText(), QStringLiteral("点击开始同步"));
    EXPECT_FALSE(card->spinnerShown());
    EXPECT_TRUE(spinnerButton->isHidden());

    QStringList texts;
    QList<bool> buttonShown;
    // Records what the widgets show at each state change. The first text recorded must already be
    // the running one, so the widgets have to update before this slot runs; Qt calls directly
    // connected slots in the order of connection, so keep this connect after both widgets are
    // built.
    const auto c = QObject::connect(&syncStateProvider(), &StateNode::changed, [&] {
        texts << card->lineText();
        buttonShown << !spinnerButton->isHidden();
    });
    // A rule with nothing but a delay still gets the normal answer. It holds the sync open for the
    // checks and the second click that follow.
    server->failNext({.path = "tag/syncall", .delayMs = 100});
    QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(syncer().syncing());
    EXPECT_TRUE(card->spinnerShown());
    QTest::mouseClick(spinnerButton, Qt::LeftButton);
    EXPECT_EQ(Toast::last().text, S::of().sync_ing());
    ASSERT_TRUE(testenv::waitUntil([this] { return !syncer().syncing(); }));
    // The slot holds references to local lists and widgets, and the provider outlives them, so the
    // connection must not survive the test.
    QObject::disconnect(c);

    const QString ing = S::of().sync_ing();
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.first(), ing + "...");
    EXPECT_TRUE(texts.contains(ing + "(2)..."));
    EXPECT_TRUE(texts.contains(ing + "(3)..."));
    EXPECT_TRUE(buttonShown.first());
    EXPECT_FALSE(buttonShown.last());
    // Hidden and zero-sized together mean that the card takes no room in the layout once bills
    // have been pulled.
    EXPECT_TRUE(card->isHidden());
    EXPECT_EQ(card->size(), QSize(0, 0));
    EXPECT_TRUE(spinnerButton->isHidden());

    // After a reset the invitation comes back.
    syncer().reset();
    // The card is rebuilt by hand, so this proves what it shows after a reset, not that it notices
    // the reset by itself.
    card->rebuild();
    EXPECT_FALSE(card->isHidden());
    EXPECT_EQ(card->lineText(), QStringLiteral("点击开始同步"));
}

TEST_F(SyncViewsTest, TapGateAndDoubleTap) {
    // The limit lies between a difference of 3 (103 and 100, allowed) and one of 2 (102 and 100,
    // refused).
    EXPECT_TRUE(sync_entry_logic::tapMayStart(103, 100));
    EXPECT_FALSE(sync_entry_logic::tapMayStart(102, 100));

    QWidget window;
    auto* card = new SyncEntryWidget(&syncer(), &window);
    window.resize(390, 100);
    // No layout manages this window, so the card gets its size by hand; the double click lands in
    // its centre.
    card->resize(390, 60);
    window.show();
    QTest::mouseDClick(card, Qt::LeftButton);
    // "Not syncing" alone would also hold before anything has started. A pull request on record
    // proves that the run got going.
    ASSERT_TRUE(testenv::waitUntil([this] { return requestCount("syncv2/pull") > 0 && !syncer().syncing(); }));
    EXPECT_EQ(requestCount("tag/syncall"), 1); // the second start of the double tap was refused
}

TEST_F(SyncViewsTest, CardAndBarButtonTakeTabFocusAnswerKeysAndAreNamed) {
    QWidget window;
    auto* col = new QVBoxLayout(&window);
    auto* button = new SyncIngActionButton(&window);
    auto* card = new SyncEntryWidget(&syncer(), &window);
    col->addWidget(button);
    col->addWidget(card);
    window.resize(390, 200);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(card->accessibleName(), card->lineText());
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(button->accessibleName(), S::of().sync_ing());

    server->failNext({.path = "tag/syncall", .delayMs = 100});
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Space);
    ASSERT_TRUE(syncer().syncing());
    EXPECT_EQ(card->accessibleName(), card->lineText());
    // The button becomes visible through event processing, and it has to be visible before it can
    // take focus and a key.
    QCoreApplication::processEvents();
    ASSERT_FALSE(button->isHidden());
    // The toast text may equal that of an earlier toast, so the count is what proves that this key
    // press showed a new one.
    const int toasts = Toast::shownCount();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, S::of().sync_ing());
    ASSERT_TRUE(testenv::waitUntil([this] { return !syncer().syncing(); }));
}

TEST_F(SyncViewsTest, Screenshots) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (bool syncing : {false, true}) {
            // No sync runs here. The state is set before the widgets are built, so they start out
            // in it.
            syncStateProvider().set(SyncState{syncing, syncing ? 128 : 0});
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette pal = window.palette();
            pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
            window.setPalette(pal);
            auto* col = new QVBoxLayout(&window);
            col->setContentsMargins(16, 16, 16, 16);
            auto* bar = new QHBoxLayout;
            auto* title = new QLabel("Statistics");
            bar->addWidget(title, 1);
            // Made without a parent, the button is adopted by the window when the layouts are
            // attached to it, and is freed with it at the end of each round.
            bar->addWidget(new SyncIngActionButton);
            col->addLayout(bar);
            auto* card = new SyncEntryWidget(&syncer(), nullptr);
            col->addWidget(card);
            col->addStretch(1);
            window.resize(s.w, s.h);
            window.show();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_FALSE(card->isHidden());
            EXPECT_LE(card->geometry().right(), s.w);
            // A card narrower than its size hint would cut off its content on the small forms.
            EXPECT_GE(card->width(), card->sizeHint().width());
            const QImage img = window.grab().toImage();
            EXPECT_EQ(img.size(), QSize(s.w, s.h));
            const QString name = QString("%1/sync_entry_%2_%3x%4_%5.png")
                                     .arg(dir, theme)
                                     .arg(s.w)
                                     .arg(s.h)
                                     .arg(syncing ? "syncing" : "idle");
            EXPECT_TRUE(img.save(name)) << name.toStdString();
        }
    });
    syncStateProvider().set(SyncState{});
    themeProvider().set("white");
}
