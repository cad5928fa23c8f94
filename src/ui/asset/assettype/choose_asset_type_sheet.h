#pragma once

#include "ui/asset/assettype/asset_type_picker_logic.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <functional>
#include <optional>

class ArrowFocusGroup;
class QLineEdit;
class QTimer;

using AssetTypeChoice = std::function<void(const AssetType&, const std::optional<Bank>&)>;

// The type of a new account, from the server's catalogue in titled groups; bank and coin types
// then ask for the bank or coin. A pick closes the sheet and then reports the choice.
class ChooseAssetTypeSheetWidget : public AbsListSheetState<asset_type_picker::Group> {
    Q_OBJECT
public:
    struct Options {
        AssetTypeChoice onChoose;
        bool withInstallment = false; // the "Add Installment" row, while that door is there
    };
    explicit ChooseAssetTypeSheetWidget(Options o, QWidget* parent = nullptr);
    static void show(const QWidget* context, AssetTypeChoice onChoose, bool withInstallment = false);

    // The cell of a type by its name, for tests and keyboard use.
    QWidget* typeCell(const QString& name) const;
    QWidget* installmentRow() const { return _installment; }
    QSize sizeHint() const override;
    // A cell's tap: bank and coin types ask for the bank first.
    void choose(const AssetType& type);

protected:
    void onStart() override;
    QCoro::Task<std::optional<QList<asset_type_picker::Group>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<asset_type_picker::Group>> local) override;
    QCoro::Task<std::optional<QList<asset_type_picker::Group>>> loadFromAPI() override;
    QWidget* buildItem(const asset_type_picker::Group& item, int index) override;

private:
    Options _o;
    QWidget* _installment = nullptr;
    ArrowFocusGroup* _arrows = nullptr;
};

// The search field of the bank picker: a search 200 ms after a change, when the text is still
// what was typed and has no blanks around it.
class SearchBankInputWidget : public QWidget {
    Q_OBJECT
public:
    explicit SearchBankInputWidget(std::function<void(const QString&)> onSearch, QWidget* parent = nullptr);
    QLineEdit* edit() const { return _edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(const QString&)> _onSearch;
    QLineEdit* _edit;
};

// The bank or coin a bank card or coin account takes its icon from, with a search and a
// feedback row for a missing one.
class ChooseBankSheetWidget : public AbsListSheetState<Bank> {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const Bank&)> onChoose;
        QString title;
        QString kind; // "" banks, "coin" coins
    };
    explicit ChooseBankSheetWidget(Options o, QWidget* parent = nullptr);

    SearchBankInputWidget* searchField() const { return _search; }
    // Tall enough for a page of banks while the search narrows them.
    QSize sizeHint() const override;
    // Shows the banks found for the text (the whole list for an empty text).
    void search(const QString& text);
    int searchesRun() const { return _searches; }

protected:
    void onStart() override;
    QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle) override;
    QCoro::Task<std::optional<QList<Bank>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Bank>> local) override;
    QCoro::Task<std::optional<QList<Bank>>> loadFromAPI() override;
    QWidget* buildItem(const Bank& item, int index) override;

private:
    Options _o;
    QList<Bank> _all;
    SearchBankInputWidget* _search = nullptr;
    int _searches = 0;
};
