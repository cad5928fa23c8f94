/*
 * Validates a new feedback and sends it together with details of the app, locale and time zone.
 * _onSave() leads the text through validate() and the injected Create function, and reports to the
 * view what the user has to know. _saving and _uploading hold back a request, and a created record
 * goes to submitFeedbackProvider() before the page closes.
 */
#include "ui/feedback/feedback_submit_presenter.h"

#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "ui/feedback/feedback_change_provider.h"
#include "utils/device_info_compat.h"
#include "utils/device_utils.h"
#include "utils/functions.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace feedback_submit_presenter_impl {

// Joins language, script and country in that order, leaving out absent or empty parts: zh, Hans,
// CN gives "zh-Hans-CN", en with only US gives "en-US". Without a language the result is empty.
QString bcp47(const l10n::AppLocale& l) {
    if (l.language.isEmpty()) return {};
    QString tag = l.language;
    if (l.script && !l.script->isEmpty()) tag += QLatin1Char('-') + *l.script;
    if (l.country && !l.country->isEmpty()) tag += QLatin1Char('-') + *l.country;
    return tag;
}

} // namespace feedback_submit_presenter_impl

using namespace feedback_submit_presenter_impl;

FeedbackSubmitPresenter::Create FeedbackSubmitPresenter::clientCreate() {
    return [](QString content, pellora::FeedbackType type, pellora::Json customInfo,
              QList<pellora::Attachment> attachments) {
        return PelloraClient::instance().createFeedback(content, type, customInfo, attachments);
    };
}

FeedbackSubmitPresenter::FeedbackSubmitPresenter(IFeedbackSubmitView* view, Create create, QObject* parent)
    : QObject(parent), _view(view), _create(std::move(create)) {}

QList<pellora::FeedbackType> FeedbackSubmitPresenter::offeredTypes() {
    using T = pellora::FeedbackType;
    return {T::advice, T::error, T::ask, T::help, T::other};
}

void FeedbackSubmitPresenter::setType(pellora::FeedbackType t) {
    if (t == _type) return;
    _type = t;
    _view->redraw();
}

std::optional<QString> FeedbackSubmitPresenter::validate(const QString& text) {
    const S& s = S::of();
    return form_utils::validateInput(text, s.feedback_submit_error1(), s.feedback_submit_error2(), kMaxContent);
}

QCoro::Task<void> FeedbackSubmitPresenter::_onSave(QString text) {
    const std::optional<QString> invalid = validate(text);
    // Called for valid text too, so that the message of an earlier try is cleared.
    _view->showFieldError(invalid);
    if (invalid) co_return;
    if (_saving) co_return;
    if (_uploading) {
        _view->showToast(S::of().feedback_uploading());
        co_return;
    }
    // Set before the first co_await, so a second submit while the request runs returns at the
    // check above.
    _saving = true;
    _view->redraw();
    // Closing the page can delete this presenter during the wait; until self is checked, only the
    // locals in the coroutine frame may be used.
    QPointer<FeedbackSubmitPresenter> self(this);
    std::optional<pellora::Feedback> made;
    QString failure;
    try {
        made = co_await _create(text.trimmed(), _type, _getCustomInfo(),
                                _attachments.value_or(QList<pellora::Attachment>{}));
    } catch (const std::exception& e) {
        failure = pelloraErrorText(e);
    }
    // A page closed meanwhile announces nothing.
    if (!self) co_return;
    _saving = false;
    if (made) {
        // The record is published first: closePage() may lead to the end of this object, so
        // nothing follows it.
        submitFeedbackProvider().set(*made);
        _view->closePage();
        co_return;
    }
    _view->showSnack(QStringLiteral("发送评论失败：") + failure);
    _view->redraw();
}

pellora::Json FeedbackSubmitPresenter::_getCustomInfo() {
    pellora::Json j = pellora::Json::object();
    j["package"] = DeviceInfoCompat::instance().packageInfo.packageName.toStdString();
    j["market"] = "vedave";
    const std::optional<QString> local = ZVMoneyFormatter::getLocalCode();
    // An unknown code is sent as null, while an unset AppLocale below is sent as an empty string.
    j["localCode"] = local ? pellora::Json(local->toStdString()) : pellora::Json(nullptr);
    const std::optional<l10n::AppLocale> chosen = languageProvider().appliedLocale();
    j["AppLocale"] = chosen ? bcp47(*chosen).toStdString() : std::string();
    j["DeviceLocale"] = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-')).toStdString();
    j["TimezoneOffset"] = DeviceUtils::getTimeZoneOffsetInSec();
    return j;
}
