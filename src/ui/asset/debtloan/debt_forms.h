/*
 * Declares the pages on which a debt or loan is created, edited, extended and repaid, all built on
 * one base that holds the shared rows, text controllers and image strip. Each concrete page is
 * also a view: it implements the interface its presenter works against and owns that presenter
 * through _p. The base implements neither view interface, so each page forwards imagesReady and
 * imageKeys to the base's form helpers.
 */
#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "ui/asset/debtloan/debt_form_presenter.h"
#include "ui/asset/debtloan/submit_loan_presenter.h"
#include "ui/base/base_state.h"

#include <memory>

// Forward declarations are enough because the header only stores pointers to these types or names
// them in signatures. A source file that calls their members has to include the real headers.
class ImagePanelWidget;
class OptionEditItem;
class ProcessButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TextEditingController;
class ZVSwitchWidget;

// The parts the three debt forms share: the rows of name, amount, remark, images, book, account
// and date, and the sheets behind them.
class DebtFormPageBase : public BasePage {
    Q_OBJECT
public:
    // The member starts out null and the page keeps it, so callers must neither delete it nor use
    // it before the form has been built.
    ProcessButton* saveButton() const { return _save; }
    QLineEdit* nameField() const;
    QLineEdit* amountField() const;

protected:
    explicit DebtFormPageBase(QWidget* parent);
    QVBoxLayout* buildFrame(const QString& title);
    void addNameRow(QVBoxLayout* v, bool editable, const QString& text);
    OptionEditItem* addAmountRow(QVBoxLayout* v, const QString& title, std::shared_ptr<TextEditingController> c);
    void addRemarkRow(QVBoxLayout* v);
    void addImagesRow(QVBoxLayout* v, const QString& title, const QStringList& keys);
    // The chosen book stays with the caller: the row reads it through get and hands a new choice
    // back through set, so the base needs no knowledge of the presenter behind it.
    void addBookRow(QVBoxLayout* v, std::function<DebtBillBook()> get, std::function<void(DebtBillBook)> set);
    void addAccountRow(QVBoxLayout* v, const QString& title, const QString& hint,
                       std::function<void(const std::optional<Asset>&)> set);
    QLabel* addDateRow(QVBoxLayout* v, const QString& title, std::function<void()> onTap);
    void addSave(QVBoxLayout* v, const QString& text, std::function<void()> onSave);
    void showAccount(const std::optional<Asset>& account);
    void showBook(const DebtBillBook& book);
    void pickDate(QDateTime at, bool withTime, std::function<void(const QDateTime&)> picked,
                  std::optional<QDateTime> max = std::nullopt, bool quick = true);
    void closeForm();
    void dropFocus();
    bool formImagesReady() const;
    QStringList formImageKeys() const;
    void mousePressEvent(QMouseEvent* e) override;

    // Shared pointers let a row and the form hold the same controller, as the parameter of
    // addAmountRow shows. A page's _p is destroyed before these, since derived members go before
    // base members.
    std::shared_ptr<TextEditingController> _name, _amount, _interest, _remark;
    // Plain pointers to widgets, null at the start. No destructor is declared here to delete them,
    // so they rely on Qt's parent tree for their lifetime.
    OptionEditItem* _nameItem = nullptr;
    OptionEditItem* _amountItem = nullptr;
    OptionEditItem* _remarkItem = nullptr;
    ImagePanelWidget* _strip = nullptr;
    QWidget* _imageBox = nullptr;
    QWidget* _imageIndicator = nullptr;
    QWidget* _accountRow = nullptr;
    QLabel* _accountValue = nullptr;
    QLabel* _bookValue = nullptr;
    ProcessButton* _save = nullptr;
    bool _stripOpen = false;
};

// A new debt or loan with its first borrowing or lending, or the descriptive fields of one.
class SubmitLoanPage : public DebtFormPageBase, public ISubmitLoanView {
    Q_OBJECT
public:
    // An empty editAsset means a new entry, while a filled one means editing that asset. The
    // QWidget base must stay first in the base list, because moc requires the QObject class there.
    SubmitLoanPage(int stype, std::optional<Asset> editAsset, QWidget* parent = nullptr);
    // A dialog on desktop widths, else a pushed page.
    static void show(const QWidget* context, int assetSType, std::optional<Asset> editAsset = std::nullopt);

    void save();

    void rebuild() override;
    void toast(const QString& text) override;
    void focusName() override;
    void focusAmount() override;
    bool imagesReady() const override { return formImagesReady(); }
    QStringList imageKeys() const override { return formImageKeys(); }
    void showUnsyncedBills() override;
    void onSubmit(bool ok) override;

protected:
    void onStart() override;

private:
    std::unique_ptr<SubmitLoanPresenterImpl> _p;
    QLabel* _loanDate = nullptr;
    QLabel* _endDate = nullptr;
    ZVSwitchWidget* _count = nullptr;
};

// Borrow or lend more on a debt or loan, or edit such a bill.
class AppendDebtPage : public DebtFormPageBase, public IDebtFormView {
    Q_OBJECT
public:
    AppendDebtPage(std::optional<Asset> asset, std::optional<Bill> bill, QWidget* parent = nullptr);
    static void open(const QWidget* context, std::optional<Asset> asset, std::optional<Bill> bill = std::nullopt);

    void save();

    void rebuild() override;
    void toast(const QString& text) override;
    void focusAmount() override;
    bool imagesReady() const override { return formImagesReady(); }
    QStringList imageKeys() const override { return formImageKeys(); }
    void onFinished(bool pushed) override;

protected:
    void onStart() override;

private:
    std::unique_ptr<AppendDebtPresenterImpl> _p;
    QLabel* _time = nullptr;
    bool _billTime = false;
};

// Repay a debt or receive on a loan, with an optional interest.
class PayDebtPage : public DebtFormPageBase, public IDebtFormView {
    Q_OBJECT
public:
    // Takes the asset by value, so the page does not depend on the lifetime of the object given to
    // open.
    explicit PayDebtPage(Asset asset, QWidget* parent = nullptr);
    static void open(const QWidget* context, const Asset& asset);

    // Dereferences _p without a check, so it may only be called once the presenter exists, and the
    // reference must not outlive the page.
    PayDebtPresenterImpl& presenter() { return *_p; }
    QLineEdit* interestField() const;
    void save();

    void rebuild() override;
    void toast(const QString& text) override;
    void focusAmount() override;
    bool imagesReady() const override { return formImagesReady(); }
    QStringList imageKeys() const override { return formImageKeys(); }
    void onFinished(bool pushed) override;

protected:
    void onStart() override;

private:
    std::unique_ptr<PayDebtPresenterImpl> _p;
    OptionEditItem* _interestItem = nullptr;
    QLabel* _time = nullptr;
    bool _billTime = false;
};
