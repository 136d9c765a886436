/*
 * Fetches an HTTP answer into a temporary file beside the target and renames it over the target
 * once the end marker has been found. DownloadToFile brackets Transfer with the UI's start and end
 * calls. Transfer drives curl on the calling thread; curl hands each block to OnData, and Receiver
 * applies the limits, treats the first chunk and writes the rest. MarkerIn then reads the end of
 * the file back to learn where to cut it. A failure before the rename leaves the old target
 * untouched.
 */
#include "online/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "online/answer_rules.h"

namespace velmora::online {

namespace {

void InitialiseCurlOnce() {
    // curl's global set-up has to come before its other calls, and call_once also covers two
    // threads starting their first download together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The temporary file beside the target: removed unless it was put in place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) {
        // A name in the target's directory keeps both on one file system, which rename needs.
        // mkstemp replaces the X characters inside path_, so path_ holds the real name afterwards.
        path_ = target + ".XXXXXX";
        fd_ = ::mkstemp(path_.data());
        // mkstemp creates the file for its owner alone; the finished file takes the target's place
        // and should be readable by others.
        if (fd_ >= 0) ::fchmod(fd_, 0644);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            // write may take fewer bytes than offered, so the loop goes on with the rest, and a
            // call interrupted by a signal is repeated.
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Cuts the file to `size`, makes it durable and renames it over `target`.
    bool PutInPlaceOf(const std::string& target, std::uint64_t size) {
        // The data is synced before the rename, so that a crash does not leave the target's name
        // on content that never reached the disk.
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::fsync(fd_) != 0) return false;
        const int fd = fd_;
        // Given up before the close, so that the destructor does not close the same descriptor
        // number again, even when close reports an error.
        fd_ = -1;
        if (::close(fd) != 0) return false;
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        // Set only after the rename; each earlier return leaves the temporary file to be removed
        // by the destructor.
        kept_ = true;
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool kept_ = false;
};

// What the write callback knows about the answer so far.
struct Receiver {
    // Neither pointer is owned; both objects belong to Transfer and must last as long as the
    // transfer does.
    CURL* easy = nullptr;
    TemporaryFile* file = nullptr;
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;  // as sent, before the first line is dropped
    // Bytes in the temporary file. This differs from `received` once a first line was dropped, and
    // it is the size the marker search needs.
    std::uint64_t written = 0;
    // Collects the start of the answer up to FirstChunkBytes, so that the first-line rule does not
    // depend on how the network splits the data.
    std::string firstChunk;
    bool firstChunkDone = false;
    bool statusChecked = false;
    long status = 0;
    // Why the receiver itself stopped. curl sees such a stop as a mere write error, so ErrorOf
    // looks here first.
    DownloadError stop = DownloadError::None;

    bool WriteOut(const char* data, std::size_t size) {
        if (size == 0) return true;
        if (!file->Write(data, size)) {
            stop = DownloadError::CannotWrite;
            return false;
        }
        written += size;
        return true;
    }

    // Called by Take when the chunk is full and by Transfer at the end, since a shorter answer
    // would otherwise never reach the file. Later calls do nothing.
    bool FinishFirstChunk() {
        if (firstChunkDone) return true;
        firstChunkDone = true;
        DropHtmlFirstLine(firstChunk);
        const bool ok = WriteOut(firstChunk.data(), firstChunk.size());
        firstChunk.clear();
        return ok;
    }

    // False stops the transfer.
    bool Take(const char* data, std::size_t size) {
        if (!statusChecked) {
            statusChecked = true;
            // The status is known once body data arrives, so the text of an error page is turned
            // away before any of it is written.
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            if (status != 200) {
                stop = DownloadError::HttpStatus;
                return false;
            }
        }
        received += size;
        // Checked while receiving, because the size limit given to curl cannot reject in advance
        // an answer whose length is not announced.
        if (received > maxBytes) {
            stop = DownloadError::TooLarge;
            return false;
        }
        if (!firstChunkDone) {
            // If the chunk lacks 100 bytes and 250 arrive, 100 complete it and 150 are written
            // after it. While the chunk is still short, nothing is left over and WriteOut returns
            // at once.
            const std::size_t take = std::min(FirstChunkBytes - firstChunk.size(), size);
            firstChunk.append(data, take);
            data += take;
            size -= take;
            if (firstChunk.size() == FirstChunkBytes && !FinishFirstChunk()) return false;
        }
        return WriteOut(data, size);
    }
};

std::size_t OnData(char* data, std::size_t, std::size_t size, void* user) {
    auto* receiver = static_cast<Receiver*>(user);
    // curl always passes 1 as the item size, so the third argument is the byte count. Returning a
    // different number makes curl abort the transfer.
    return receiver->Take(data, size) ? size : 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

bool NeverConnected(CURL* easy) {
    // The time stays 0 until a connection stands, which tells a timeout while connecting from one
    // while waiting for data.
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime == 0;
}

DownloadError ErrorOf(CURLcode code, CURL* easy, const Receiver& receiver) {
    if (receiver.stop != DownloadError::None) return receiver.stop;
    switch (code) {
        case CURLE_OK:
            return DownloadError::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return DownloadError::CannotOpenUrl;
        case CURLE_OPERATION_TIMEDOUT:
            return NeverConnected(easy) ? DownloadError::CannotOpenUrl : DownloadError::TimedOut;
        case CURLE_FILESIZE_EXCEEDED:
            return DownloadError::TooLarge;
        default:
            return DownloadError::Broken;
    }
}

// Reads the last bytes of the answer and finds the marker in them.
std::optional<std::uint64_t> MarkerIn(int fd, std::uint64_t size, std::string_view marker) {
    // An answer shorter than the search range is read whole.
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, MarkerSearchBytes);
    std::string tail(tailSize, '\0');
    std::size_t got = 0;
    while (got < tailSize) {
        // pread takes an absolute offset, so the position left behind by the writes does not
        // matter.
        const ssize_t n = ::pread(fd, tail.data() + got, tailSize - got,
                                  static_cast<off_t>(size - tailSize + got));
        if (n < 0 && errno == EINTR) continue;
        // An early end of file or a read error is reported as a missing marker.
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return FindEndMarker(tail, size, marker, MarkerSearchBytes);
}

// Pairs the UI's start and end calls, so RequestEnded is reached on every way out of Transfer,
// exceptions included. The UI may be null.
class RequestScope {
  public:
    explicit RequestScope(RequestUi* ui) : ui_(ui) {
        if (ui_) ui_->RequestStarted();
    }
    ~RequestScope() {
        if (ui_) ui_->RequestEnded();
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

  private:
    RequestUi* ui_;
};

DownloadResult Transfer(const std::string& url, const std::string& path, std::string_view marker,
                        RequestUi* ui, const DownloadLimits& limits,
                        std::optional<std::uint64_t> keepTargetUpTo) {
    DownloadResult result;
    InitialiseCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = DownloadError::CannotOpenUrl;
        result.detail = "the transfer library could not start";
        return result;
    }
    TemporaryFile file(path);
    if (!file.IsOpen()) {
        result.error = DownloadError::CannotWrite;
        result.detail = "cannot create a temporary file beside " + path;
        return result;
    }
    Receiver receiver;
    receiver.easy = easy.get();
    receiver.file = &file;
    receiver.maxBytes = limits.maxBytes;
    // curl keeps a pointer to this buffer, so it has to outlive the transfer.
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Plain HTTP alone is allowed and redirects are not followed, so a 302 ends as HttpStatus.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    // This limit covers the whole transfer, the connecting included.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.transferTimeout.count()));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    // For curl this size is a wish, not a promise, which is why Receiver still gathers its chunk
    // itself.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(FirstChunkBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_multi_add_handle(multi.get(), e);

    // At least 1 ms, because a wait of 0 would turn the loop below into a busy one.
    const int pollMs = static_cast<int>(std::max<long long>(1, limits.pollInterval.count()));
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    // Each round moves whatever data is ready without blocking, asks the UI whether to go on, then
    // waits for network activity or the end of the interval.
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            // A failure of the multi handle carries no transfer code; this one makes ErrorOf
            // answer Broken.
            code = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            // The transfer's own outcome comes only through this message queue, not from
            // curl_multi_perform.
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
                if (message->msg == CURLMSG_DONE) code = message->data.result;
            break;
        }
        if (ui && !ui->RequestRunning(receiver.received)) {
            cancelled = true;
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, pollMs, nullptr);
    }
    // After this no callback runs, so the receiver's counts are final.
    curl_multi_remove_handle(multi.get(), e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.httpStatus);

    // For a failed transfer the size is what arrived; success replaces it with the cut position.
    result.size = receiver.received;
    if (cancelled) {
        result.error = DownloadError::Cancelled;
        return result;
    }
    result.error = ErrorOf(code, e, receiver);
    if (result.error == DownloadError::None && result.httpStatus != 200)
        result.error = DownloadError::HttpStatus;  // an answer without a body
    if (result.error == DownloadError::None && !receiver.FinishFirstChunk())
        result.error = DownloadError::CannotWrite;
    if (result.error != DownloadError::None) {
        // The buffer stays empty when curl has no details, and the general text for the code then
        // serves.
        result.detail = errorText[0] ? errorText : curl_easy_strerror(code);
        if (result.error == DownloadError::HttpStatus)
            result.detail = "the service answered with status " + std::to_string(result.httpStatus);
        return result;
    }
    const auto cut = MarkerIn(file.Fd(), receiver.written, marker);
    if (!cut) {
        result.error = DownloadError::NoEndMarker;
        result.detail = "the answer does not end with \"" + std::string(marker) + "\"";
        return result;
    }
    result.ok = true;
    // The cut lies where the marker begins, so the marker itself is not kept.
    result.size = *cut;
    // With a limit of 5000, an answer cut at 5000 leaves the old target in place and one of 5001
    // replaces it. Keeping it still counts as success, with `replaced` false.
    if (keepTargetUpTo && *cut <= *keepTargetUpTo) return result;
    if (!file.PutInPlaceOf(path, *cut)) {
        result.ok = false;
        result.error = DownloadError::CannotWrite;
        result.detail = "cannot write " + path;
        return result;
    }
    result.replaced = true;
    return result;
}

}  // namespace

DownloadResult DownloadToFile(const std::string& url, const std::string& path,
                              std::string_view marker, RequestUi* ui, const DownloadLimits& limits,
                              std::optional<std::uint64_t> keepTargetUpTo) {
    DownloadResult result;
    {
        RequestScope scope(ui);
        result = Transfer(url, path, marker, ui, limits, keepTargetUpTo);
    }
    // Shown after the scope has closed, so the UI has already been told that the request ended.
    if (result.error == DownloadError::CannotOpenUrl && ui)
        ui->ShowMessage(app::MessageKey::CannotOpenUrl);
    return result;
}

std::string_view DownloadErrorText(DownloadError error) {
    switch (error) {
        case DownloadError::None:
            return "no error";
        case DownloadError::CannotOpenUrl:
            return "cannot connect to the service";
        case DownloadError::HttpStatus:
            return "the service refused the request";
        case DownloadError::TooLarge:
            return "the answer is larger than the limit";
        case DownloadError::TimedOut:
            return "the service did not answer in time";
        case DownloadError::Broken:
            return "the connection broke off";
        case DownloadError::Cancelled:
            return "cancelled";
        case DownloadError::NoEndMarker:
            return "the answer is incomplete";
        case DownloadError::CannotWrite:
            return "cannot write the answer";
    }
    // Reached only for a value outside the enumerators listed above.
    return "unknown error";
}

}  // namespace velmora::online
