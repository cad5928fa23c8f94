#pragma once

#include "pellora_client/project_config_provider.h"
#include "ui/feedback/feedback_comment_logic.h"

#include <QtWidgets/QWidget>
#include <memory>

class ActivityIndicator;
class FeedbackAddTile;
class FeedbackImageTile;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class PressableWidget;

// The send button: "Send" on the secondary colour, a spinner while the page sends.
class FeedbackSendButton;

// The bottom of the detail page: the reply row, a strip of the picked images, the field, the
// add tile and Send. It sends nothing itself: the page's action gets the trimmed text, the reply
// target's id and the attachments, and the page clears the input once the service took it.
class FeedbackCommentInputWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTile = 48;
    FeedbackCommentInputWidget(FeedbackCommentState::Send send, FeedbackAttachmentPicker::Upload upload = {},
                               QWidget* parent = nullptr);
    ~FeedbackCommentInputWidget() override;

    FeedbackCommentState* state() const { return _state.get(); }
    void updateReplyToComment(const pellora::Comment& c);
    void updateIsSubmitCommentLoading(bool sending);
    void clear();

    QLineEdit* field() const { return _field; }
    QWidget* replyRow() const { return _replyRow; }
    QLabel* replyLabel() const { return _replyLabel; }
    QList<FeedbackImageTile*> tiles() const { return _tiles; }
    PressableWidget* sendButton() const;

    void _showUploadTips();

private:
    void rebuild();
    void applyConfig();

    std::unique_ptr<FeedbackCommentState> _state;
    std::shared_ptr<ProjectConfigProvider> _config;
    QWidget* _replyRow = nullptr;
    QLabel* _replyLabel = nullptr;
    PressableWidget* _cancel = nullptr;
    QWidget* _strip = nullptr;
    QHBoxLayout* _stripRow = nullptr;
    QHBoxLayout* _fieldRow = nullptr;
    QLineEdit* _field = nullptr;
    FeedbackAddTile* _add = nullptr;
    QList<FeedbackImageTile*> _tiles;
    FeedbackSendButton* _send = nullptr;
    QStringList _shownStrip;
    bool _shownAddInRow = false;
};
