#pragma once

#include "support/test_env.h"
#include "ui/base/kit_ui_host.h"
#include "ui/base/navigator.h"
#include "utils/ui_hooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>
#include <memory>

// A shown top-level window holding one navigator with an empty root page.
struct KitWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator* nav = nullptr;
    QWidget* root = nullptr;

    explicit KitWindow(int w = 1200, int h = 700) {
        // Toasts of the shared functions appear in the window, as in the program.
        UiHooks::setHost(&kitUiHost());
        auto* l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        root = new QWidget;
        nav = new Navigator(root);
        l->addWidget(nav);
        window->resize(w, h);
        window->setProperty("layoutCheckGivenSize", QSize(w, h));
        window->show();
        settle();
    }
    void resize(int w, int h) {
        window->resize(w, h);
        window->setProperty("layoutCheckGivenSize", QSize(w, h));
        settle();
    }
    // Keys as a keyboard sends them: to the window, which hands them to its focus widget (or
    // keeps them when nothing has the focus).
    void type(const QString& keys) {
        for (QChar c : keys)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }
    void press(Qt::Key key) { QTest::keyClick(window->windowHandle(), key); }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};
