/*
 * Declares the card form, which is both the page and the view its presenter reports to. The page
 * owns the presenter and shares the text controllers and number formatter with the edit items,
 * while the widgets are plain pointers whose lifetime Qt's parent and child tree manages. The
 * form's state is _type and _stripOpen; a change to either has to be followed by rebuild() to
 * show.
 */
#pragma once

#include "ui/base/base_state.h"
#include "ui/card/submit/submit_card_presenter.h"

#include <memory>
#include <optional>

class CardNumberInputFormatter;
class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class TextEditingController;

// Creates a wallet card or edits one: the type, bank, number, holder, remark and pictures.
class CardSubmitPage : public BasePage, public SubmitCardView {
    Q_OBJECT
public:
    explicit CardSubmitPage(std::optional<Card> initCard = std::nullopt, bool asDialog = false,
                            QWidget* parent = nullptr);
    ~CardSubmitPage() override;
    // A dialog on desktop windows, else a pushed page.
    static void show(const QWidget* context, const std::optional<Card>& initCard);

    // Expects a type from 0 to 4, the range the type sheet offers; the value is not checked.
    void setType(int type);
    void openTypeSheet();
    void toggleImages();
    void onSave();

    QLineEdit* nameField() const;
    QLineEdit* numberField() const;
    QLineEdit* holderField() const;
    QPlainTextEdit* remarkField() const;
    OptionItem* imagesRow() const { return _imagesRow; }
    ImagePanelWidget* imageStrip() const { return _strip; }
    QWidget* warningBox() const { return _warning; }
    ProcessButton* saveButton() const { return _save; }
    // The messages under the fields (empty when the field passed).
    QString numberError() const;
    // A snapshot of the form as it stands, untrimmed and unchecked.
    card_submit_logic::Input input() const;

    // SubmitCardView
    void onSubmitFinished(bool success) override;

protected:
    void onStart() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void refreshCardNo();
    void rebuild();
    void showErrors(const card_submit_logic::FieldErrors& e);

    // Destroyed with the page, which empties the QPointer a pending save checks before it would
    // call the view.
    std::unique_ptr<SubmitCardPresenterImpl> _p;
    // Empty when a new card is being made; on save it supplies the id.
    std::optional<Card> _initCard;
    int _type = 0;
    bool _stripOpen = false;
    std::shared_ptr<TextEditingController> _name, _number, _holder, _remark;
    std::shared_ptr<CardNumberInputFormatter> _formatter;
    OptionItem* _typeRow = nullptr;
    QLabel* _typeValue = nullptr;
    OptionEditItem* _nameItem = nullptr;
    OptionEditItem* _numberItem = nullptr;
    OptionEditItem* _holderItem = nullptr;
    OptionEditItem* _remarkItem = nullptr;
    QLabel* _nameError = nullptr;
    QLabel* _numberError = nullptr;
    QLabel* _holderError = nullptr;
    QLabel* _remarkError = nullptr;
    OptionItem* _imagesRow = nullptr;
    QWidget* _imageBox = nullptr;
    // Replaced by each rebuild(), so the pointer should not be kept elsewhere.
    QWidget* _imageIndicator = nullptr;
    ImagePanelWidget* _strip = nullptr;
    QWidget* _warning = nullptr;
    ProcessButton* _save = nullptr;
};
