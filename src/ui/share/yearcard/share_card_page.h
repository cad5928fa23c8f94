#pragma once

#include "logic/share/year_card_logic.h"
#include "ui/base/base_state.h"
#include "ui/share/yearcard/share_card_provider.h"
#include "ui/widget/button/pressable_widget.h"

#include <functional>
#include <optional>

class ActivityIndicator;
class AsyncView;
class AvatarWidget;

// The yearly report card as drawn into the shared picture: the title with its star, the usage
// line and avatar, the tiles and the footer, in one of the card looks.
class YearCardWidget : public QWidget {
    Q_OBJECT
public:
    YearCardWidget(year_card_logic::YearCardConfig config, year_card_logic::YearCardTheme theme,
                   QWidget* parent = nullptr);
    void setConfig(year_card_logic::YearCardConfig config);
    void setTheme(year_card_logic::YearCardTheme theme);
    const year_card_logic::YearCardTheme& theme() const { return _theme; }
    const QList<year_card_logic::CardDataItem>& items() const { return _items; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Frame {
        int side, top, titleGap, avatar, tileHeight, headerHeight, footerHeight;
    };
    Frame frameFor(int width) const;
    void placeAvatar();

    year_card_logic::YearCardConfig _config;
    year_card_logic::YearCardTheme _theme;
    QList<year_card_logic::CardDataItem> _items;
    AvatarWidget* _avatar = nullptr;
};

// One item of the card page's bottom bar: an icon over its label.
class ShareCardBarItem : public PressableWidget {
    Q_OBJECT
public:
    ShareCardBarItem(QString glyph, QString label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString _glyph;
    QString _label;
};

// The yearly report card of a year with its bar: Data shows or hides the totals, Theme turns
// to the next look, Share and Save write the card as a picture.
class ShareCardPage : public BasePage {
    Q_OBJECT
public:
    explicit ShareCardPage(ShareCardParams params, QWidget* parent = nullptr);

    // The save dialog: the proposed name in, the chosen path out (empty when cancelled).
    using SaveDialog = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void setSaveDialogForTest(SaveDialog d);

    const std::optional<year_card_logic::YearCardConfig>& config() const { return _config; }
    YearCardWidget* card() const { return _card; }
    AsyncView* loadView() const { return _load; }
    bool busy() const { return _busy; }
    QList<ShareCardBarItem*> barItems() const { return _bar; }
    // The last picture written, for Share and Save.
    QString lastWritten() const { return _lastWritten; }

    void toggleData();
    void toggleStyle();
    void onSave();
    void onShare();

protected:
    void onStart() override;

private:
    void setBusy(bool busy);
    // Writes the card to path in the format its suffix names; empty when it failed.
    QString capturePicture(const QString& path);

    ShareCardParams _params;
    std::optional<year_card_logic::YearCardConfig> _config;
    int _themeIndex = 0;
    bool _busy = false;
    QString _lastWritten;
    AsyncView* _load = nullptr;
    QWidget* _capture = nullptr;
    YearCardWidget* _card = nullptr;
    ActivityIndicator* _spinner = nullptr;
    QList<ShareCardBarItem*> _bar;
};
