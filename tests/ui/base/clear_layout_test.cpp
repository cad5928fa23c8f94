#include "ui/base/clear_layout.h"
#include "ui/kit_fixture.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace clear_layout_test_impl {

// A column of two labels, a nested row of one label and a stretch; returns the labels.
QList<QPointer<QLabel>> fill(QVBoxLayout* col, const QString& tag) {
    QList<QPointer<QLabel>> made;
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(tag + QString::number(i));
        col->addWidget(l);
        made << l;
    }
    auto* row = new QHBoxLayout;
    auto* inner = new QLabel(tag + QStringLiteral("-inner"));
    row->addWidget(inner);
    made << inner;
    col->addLayout(row);
    col->addStretch(1);
    return made;
}

} // namespace clear_layout_test_impl

using namespace clear_layout_test_impl;

TEST(ClearLayout, ARebuildLeavesNoOldChildShownOrParented) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    const QList<QPointer<QLabel>> old = fill(col, QStringLiteral("old"));
    host.show();
    KitWindow::settle();

    kit::clearLayout(col);
    const QList<QPointer<QLabel>> now = fill(col, QStringLiteral("new"));
    // Before the event loop runs again the old widgets still exist: none is shown or a child.
    for (const QPointer<QLabel>& w : old) {
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->isVisible()) << w->text().toStdString();
        EXPECT_EQ(w->parentWidget(), nullptr) << w->text().toStdString();
    }
    QStringList children;
    for (QLabel* l : host.findChildren<QLabel*>())
        children << l->text();
    EXPECT_EQ(children, (QStringList{"new0", "new1", "new-inner"}));
    EXPECT_EQ(col->count(), 4); // two labels, the nested row, the stretch: nothing left of the old

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KitWindow::settle();
    for (const QPointer<QLabel>& w : old)
        EXPECT_FALSE(w);
    for (const QPointer<QLabel>& w : now)
        EXPECT_TRUE(w && w->isVisible());
}
