/*
 * Declares the page for writing new feedback and the chip that stands for one type.
 * FeedbackSubmitPage owns a FeedbackSubmitPresenter and is at the same time the
 * IFeedbackSubmitView which that presenter calls back. The rules and the request live in the
 * presenter, while the page shows the results through redraw(), the message methods and
 * closePage().
 */
#pragma once

#include "pellora_client/project_config_provider.h"
#include "ui/base/base_state.h"
#include "ui/feedback/feedback_submit_presenter.h"
#include "ui/widget/button/pressable_widget.h"

#include <memory>

class FeedbackAddAttachmentWidget;
class ProcessButton;
class QLabel;
class QPlainTextEdit;

// One type choice: bold in its type's colour on that colour at 20 % when chosen.
class FeedbackTypeChip : public PressableWidget {
    Q_OBJECT
public:
    FeedbackTypeChip(pellora::FeedbackType type, QWidget* parent = nullptr);
    void setChosen(bool chosen);
    pellora::FeedbackType type() const { return _type; }
    QSize sizeHint() const override;
    // The same as sizeHint(), so a layout does not squeeze the chip below its preferred size.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& p) override;

private:
    QFont labelFont() const;
    pellora::FeedbackType _type;
    bool _chosen = false;
};

// New feedback: the type, the text, images uploaded while the user writes, and Submit.
class FeedbackSubmitPage : public BasePage, public IFeedbackSubmitView {
    Q_OBJECT
public:
    explicit FeedbackSubmitPage(const QString& initialText = {}, QWidget* parent = nullptr);
    ~FeedbackSubmitPage() override;
    static FeedbackSubmitPage* open(const QWidget* context, const QString& initialText = {});

    FeedbackSubmitPresenter* presenter() const { return _p.get(); }
    QPlainTextEdit* field() const { return _field; }
    ProcessButton* submitButton() const { return _submit; }
    FeedbackAddAttachmentWidget* attachments() const { return _attach; }
    QList<FeedbackTypeChip*> chips() const { return _chips; }

    // The presenter calls this when the type changes, when a save starts and after one fails; a
    // successful save goes to closePage() instead.
    void redraw() override;
    void showFieldError(const std::optional<QString>& message) override;
    void showToast(const QString& text) override;
    void showSnack(const QString& text) override;
    void closePage() override;

protected:
    void onStart() override;

private:
    void applyConfig();

    // Owned here: destroying the page destroys the presenter, and a save still waiting then ends
    // without touching the view.
    std::unique_ptr<FeedbackSubmitPresenter> _p;
    QList<FeedbackTypeChip*> _chips;
    QPlainTextEdit* _field = nullptr;
    QWidget* _fieldFrame = nullptr;
    QLabel* _error = nullptr;
    FeedbackAddAttachmentWidget* _attach = nullptr;
    ProcessButton* _submit = nullptr;
    std::shared_ptr<ProjectConfigProvider> _config;
    bool _hasError = false;
};
