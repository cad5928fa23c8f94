#pragma once

#include "core/network/api_result.h"
#include "core/network/param_value.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class IParser;

// Handles a failed answer (code, server message); true when it took care of it, so that no
// toast and no sign-out follow.
using OnRequestError = std::function<bool(int ec, const std::optional<QString>& em)>;

struct PostOptions {
    int timeOutInSec = 0; // above 0: a client of its own with this time-out
};

// One server request: module and action, form fields (the first value of a key wins), extra
// headers, the parser of the answer and the error options. `post` never throws: transport and
// format failures complete with code -1.
class AbsRequest {
public:
    using Params = QList<QPair<QString, QString>>;

    AbsRequest();
    virtual ~AbsRequest();
    AbsRequest(const AbsRequest&);
    AbsRequest& operator=(const AbsRequest&);

    AbsRequest& path(const QString& module, const QString& action);
    AbsRequest& param(const QString& key, const ParamValue& value);
    AbsRequest& header(const QString& key, const QString& value);

    QCoro::Task<APIResult> post(PostOptions options = {}) const;

    const QString& ctrl() const { return _ctrl; }
    const QString& act() const { return _act; }
    const QString& _pathText() const { return _path; }
    const Params& params() const { return _params; }
    const Params& headers() const { return _headers; }
    bool hasParam(const QString& key) const;
    // Why the request will not be sent (a field held a value that cannot be written); none when
    // it can be.
    const std::optional<QString>& refusal() const { return _refusal; }

    // The headers this request would send now, in order (default headers with the extra ones laid
    // over them). None when the build number cannot be read.
    std::optional<Params> _buildHeader(qint64 nowMs) const;
    // The form body: each key and value percent-encoded.
    QByteArray encodedBody() const;

    std::shared_ptr<IParser> parser;
    OnRequestError onRequestError;
    bool silent = false;

protected:
    void _beforeRequest();

private:
    QString _ctrl;
    QString _act;
    QString _path;
    Params _params;
    Params _headers;
    std::optional<QString> _refusal;
};

// The request of every server call, with the shortcuts of the common fields.
class CommonRequest : public AbsRequest {
public:
    CommonRequest(const QString& module, const QString& action);

    CommonRequest& param(const QString& key, const ParamValue& value) {
        AbsRequest::param(key, value);
        return *this;
    }
    CommonRequest& header(const QString& key, const QString& value) {
        AbsRequest::header(key, value);
        return *this;
    }
    CommonRequest& userId(const ParamValue& v) { return param("uid", v); }
    CommonRequest& bookId(const ParamValue& v) { return param("bookid", v); }
    CommonRequest& type(const ParamValue& v) { return param("t", v); }
    CommonRequest& dataId(const ParamValue& v) { return param("did", v); }
    CommonRequest& value(const ParamValue& v) { return param("v", v); }
    CommonRequest& pageIndex(const ParamValue& v) { return param("page", v); }
    // The id of one user action (kOperationHeader): the server answers a repeat of it with its
    // first result. An empty id sends nothing.
    CommonRequest& operation(const QString& id) {
        if (!id.isEmpty()) header(QString::fromLatin1(kOperationHeader), id);
        return *this;
    }
    static constexpr const char* kOperationHeader = "X-Zelvo-Operation";

    template <class P>
    CommonRequest& withParser(std::shared_ptr<P> p) {
        parser = std::move(p);
        return *this;
    }
    CommonRequest& setSilent(bool s) {
        silent = s;
        return *this;
    }
};
