#include "platform/http.h"

#include <curl/curl.h>
#include <mutex>

namespace {
void globalInit()
{
    // curl_global_init is not thread-safe; it must run once before any easy handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

Http::Response perform(const QString& url, const QByteArray* postBody, const QByteArray& contentType,
                       const Http::Options& options)
{
    globalInit();
    Http::Response response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.error = QStringLiteral("HTTP bağlantısı başlatılamadı");
        return response;
    }

    const QByteArray urlBytes = url.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : options.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    if (postBody && !contentType.isEmpty())
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);   // timeouts without SIGALRM, safe beside Qt
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (postBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        response.status = 0;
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
    return perform(url, nullptr, {}, options);
}

Http::Response Http::post(const QString& url, const QByteArray& body, const QByteArray& contentType,
                          const Options& options)
{
    return perform(url, &body, contentType, options);
}
