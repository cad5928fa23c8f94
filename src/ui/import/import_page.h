#pragma once

#include "ui/base/base_state.h"
#include "ui/import/import_presenter.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <functional>
#include <memory>

class OptionItem;
class ProcessButton;
class QLabel;
class QVBoxLayout;

// The platforms the server reads files of, each with its 24 px icon.
class ImportPlatformListSheet : public AbsListSheetState<ImportPlatform> {
    Q_OBJECT
public:
    ImportPlatformListSheet(const QString& title, std::function<void(const ImportPlatform&)> onChosen,
                            QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<ImportPlatform>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<ImportPlatform>>) override;
    QCoro::Task<std::optional<QList<ImportPlatform>>> loadFromAPI() override;
    QWidget* buildItem(const ImportPlatform& item, int index) override;

private:
    std::function<void(const ImportPlatform&)> _onChosen;
};

// Brings the bills of a file exported elsewhere into a book: pick the file and its platform
// (and the book and account), upload, then the preview.
class ImportPage : public BasePage, public IImportView {
    Q_OBJECT
public:
    explicit ImportPage(QWidget* parent = nullptr);
    ~ImportPage() override;

    // Signed-in users only ("Please log in first" otherwise).
    static void open(const QWidget* context);
    // The "open_import" link.
    static void install();

    using FileDialog = std::function<QString(QWidget* parent)>;
    static void setFileDialogForTest(FileDialog d);

    ImportPresenter& presenter() { return *_p; }
    OptionItem* row(const QString& name) const;
    ProcessButton* startButton() const { return _start; }

    void chooseFile();
    void choosePlatform();
    void chooseBook();
    void chooseAccount();
    void openHistory();

    // IImportView
    void rebuild() override;
    void toast(const QString& text) override;
    void openPreview(const std::optional<ImportPack>& pack) override;
    void showRepeatTips() override;

private:
    std::unique_ptr<ImportPresenter> _p;
    QList<OptionItem*> _rows;
    QVBoxLayout* _choices = nullptr;
    ProcessButton* _start = nullptr;
};
