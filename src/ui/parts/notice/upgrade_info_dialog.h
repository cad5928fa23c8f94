#pragma once

#include <QtWidgets/QWidget>

#include <optional>

struct VersionLog;
class QScrollArea;
class QVBoxLayout;

// The what's-new sheet: a spinner until the change log of the display locale is read after the
// first frame, then the sheet header over the grouped, coloured list. Opened with showSheet.
class UpgradeInfoDialog : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeInfoDialog(QWidget* parent = nullptr);
    ~UpgradeInfoDialog() override;

    bool isLoading() const { return _loading; }
    // The list's rows once loaded (header excluded).
    QWidget* list() const { return _list; }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void build(const std::optional<VersionLog>& log);

    bool _loading = true;
    bool _started = false;
    QVBoxLayout* _col = nullptr;
    QWidget* _spinner = nullptr;
    QWidget* _list = nullptr;
};

// Opens the what's-new sheet without waiting; gives its route (0 when none opened).
int openUpgradeInfoSheet(const QWidget* context);
