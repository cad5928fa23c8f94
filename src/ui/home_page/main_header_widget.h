#pragma once

#include "logic/doors/book_doors.h"
#include "ui/base/base_state.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <memory>
#include <optional>

class HomePageDataList;
class QLabel;
class QAbstractButton;

// The header card of the phone and tablet home lists: the book's cover behind the period's
// balance, income and expense, and the book pill that opens the book list. In cover-only form
// (the book editor's preview) only the background shows; setCover() changes it at once.
class MainHeaderWidget : public BasePage, public BookCoverPreview {
    Q_OBJECT
public:
    static constexpr double kAspect = 347.0 / 140.0;

    MainHeaderWidget(std::shared_ptr<const HomePageDataList> data, std::optional<QString> cover = std::nullopt,
                     bool coverOnly = false, QWidget* parent = nullptr);

    void setData(std::shared_ptr<const HomePageDataList> data);
    void setCover(std::optional<QString> cover) override;

    QString shownCover() const { return _shownCover; }
    bool hasImage() const;
    QString balanceLabel() const;
    QString balanceText() const;
    QString lineText() const;
    QAbstractButton* bookPill() const { return _pill; }
    // The card itself: a press opens the statistics of its period.
    QAbstractButton* card() const;
    int rebuilds() const { return _rebuilds; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    std::optional<Handlers> initEventBus() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void loadImage();
    std::shared_ptr<const HomePageDataList> _data;
    std::optional<QString> _cover;
    bool _coverOnly;
    QString _shownCover;
    QImage _image;
    QString _imageFor;
    QPointer<QWidget> _content;
    QPointer<QLabel> _balanceLabel;
    QPointer<QLabel> _balance;
    QPointer<QLabel> _line;
    QPointer<QAbstractButton> _pill;
    int _rebuilds = 0;
};
