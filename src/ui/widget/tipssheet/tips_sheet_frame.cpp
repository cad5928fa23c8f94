/*
 * Makes a scroll area report its content's size as its own, yet lets a layout squeeze it down to
 * nothing, at which point it scrolls.
 */
#include "ui/widget/tipssheet/tips_sheet_frame.h"

#include "ui/widget/compat/safe_area_empty.h"

#include <QtWidgets/QLayout>

ShrinkScrollArea::ShrinkScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("tipsSheetList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // Has to follow setWidget(), which switches the content's background filling on.
    content->setAutoFillBackground(false); // the sheet's own background shows through
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ShrinkScrollArea::sizeHint() const { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }

QSize ShrinkScrollArea::minimumSizeHint() const { return QSize(0, 0); }

bool ShrinkScrollArea::hasHeightForWidth() const { return widget() && widget()->hasHeightForWidth(); }

int ShrinkScrollArea::heightForWidth(int w) const {
    if (!widget()) return -1;
    const int h = widget()->heightForWidth(w);
    // A content whose height does not depend on its width answers -1; the height of its size hint
    // is used then.
    return h >= 0 ? h : widget()->sizeHint().height();
}

QWidget* buildSafeAreaEmpty() { return new SafeAreaEmpty; }
