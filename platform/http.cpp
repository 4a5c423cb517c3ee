/*
 * Runs one blocking HTTP request per call through a fresh libcurl easy handle. get, post and
 * download each build a Sink that says where the body goes, then call perform. perform sets
 * timeouts, redirects, headers and callbacks, runs the transfer, and turns the outcome into a
 * Response holding a status or a Turkish error text. The write callback either appends to the
 * response body or writes into a QSaveFile. download then commits that file only for a whole 2xx
 * body and cancels it otherwise.
 */
#include "platform/http.h"

#include <QSaveFile>

#include <curl/curl.h>
#include <mutex>

namespace {
void globalInit()
{
    // curl_global_init is not thread-safe; it must run once before any easy handle.
    static std::once_flag once;
    // call_once makes two threads that start requests at the same moment still initialise libcurl
    // a single time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where the body goes: memory, or a file for downloads.
struct Sink {
    // perform sets this to the response's body when no file is given.
    QByteArray* buffer = nullptr;
    QSaveFile* file = nullptr;
    bool writeFailed = false;
    const Http::Progress* progress = nullptr;
};

// libcurl passes size*count bytes per chunk, and any return value other than that count aborts the
// transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<Sink*>(target);
    const qsizetype n = qsizetype(size * count);
    if (sink->file) {
        if (sink->file->write(data, n) != n) {
            sink->writeFailed = true;
            return 0;   // makes libcurl stop with a write error
        }
    } else {
        sink->buffer->append(data, n);
    }
    return size * count;
}

int reportProgress(void* target, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    const auto* sink = static_cast<Sink*>(target);
    // A Progress is called only when a non-empty function was given; returning 0 lets the transfer
    // go on.
    if (sink->progress && *sink->progress)
        (*sink->progress)(qint64(downloaded), qint64(downloadTotal));
    return 0;
}

Http::Response perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType,
                       const Http::Options& options, Sink& sink)
{
    globalInit();
    Http::Response response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("HTTP bağlantısı başlatılamadı");
        return response;
    }

    const QByteArray urlBytes = url.toUtf8();
    // libcurl writes its message here during the transfer, and the zeroed first byte means no
    // message was written.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : options.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    // The Content-Type header is added only for a post that names a type.
    if (postBody && !contentType.isEmpty())
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);   // timeouts without SIGALRM, safe beside Qt
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    if (options.stallTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // A transfer slower than 1 byte per second for this many seconds aborts; milliseconds
        // become whole seconds with a floor of 1, so 2500 ms gives 2 s and 500 ms gives 1 s.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(1, options.stallTimeoutMs / 1000)));
    }
    // The body buffer is pointed at the response here because that response lives in this
    // function.
    if (!sink.file)
        sink.buffer = &response.body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (sink.progress && *sink.progress) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
        // libcurl calls the progress function only when NOPROGRESS is 0.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes; libcurl reads from postBody, which
        // the caller keeps alive for the whole call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        // Any completed exchange counts as answered, whatever its status: a 404 gives status 404
        // with an empty error.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
        // A partly received body is dropped so that a failed response carries no data.
        response.body.clear();
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                              : QString::fromUtf8(curl_easy_strerror(code));
        response.error = QStringLiteral("%1 adresine ulaşılamadı: %2").arg(url, detail);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return response;
}
}

Http::Response Http::get(const QString& url, const Options& options)
{
    Sink sink;
    return perform(url, nullptr, {}, options, sink);
}

Http::Response Http::post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                          const Options& options)
{
    Sink sink;
    return perform(url, &body, contentType, options, sink);
}

Http::Response Http::download(const QString& url, const QString& file, const Progress& progress,
                              const Options& options)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        Response response;
        response.error = QStringLiteral("%1 dosyası yazılamadı: %2").arg(file, out.errorString());
        return response;
    }
    Sink sink;
    sink.file = &out;
    sink.progress = &progress;
    Response response = perform(url, nullptr, {}, options, sink);
    // The libcurl error for a refused write is replaced by the file's own error text.
    if (sink.writeFailed) {
        response.status = 0;
        response.error = QStringLiteral("%1 dosyası yazılamadı: %2").arg(file, out.errorString());
    }
    if (!response.ok()) {
        // cancelWriting discards the temporary file, leaving any existing file at the target as it
        // was.
        out.cancelWriting();
        return response;
    }
    if (!out.commit()) {
        response.status = 0;
        response.error = QStringLiteral("%1 dosyası yazılamadı: %2").arg(file, out.errorString());
    }
    return response;
}
