/*
 * Computes several checksums over one region of a file while reading the data only once.
 * checksumFile checks the model name, opens the file and fixes the region, then hands over to
 * hashRegion, directly or through checksumUnsized when the reported size is 0. hashRegion builds
 * one Hasher per algorithm and feeds them chunk by chunk, either in a plain loop or through a
 * Pipeline whose workers share a ring of buffers. Failures travel in the ChecksumReport's status,
 * and checksum values are filled in only once the whole region has been hashed.
 */
#include "algo/filecheck/file_checksum.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "algo/digest/digest.h"
#include "algo/filecheck/crc_streams.h"
#include "platform/read_file.h"
#include "platform/read_only_file.h"

namespace korvex::filecheck {
namespace {

// --- the algorithms ----------------------------------------------------------

class Hasher {
public:
    virtual ~Hasher() = default;
    // Takes the chunks in file order, one call at a time per object. Different hashers may read
    // the same buffer at once, so an implementation must not write to it.
    virtual void update(const std::uint8_t* data, std::size_t n) = 0;
    // Comes once, after the last chunk, on the thread that reads the file.
    virtual void finish(ChecksumValue& out) = 0;
};

// MD5, the SHAs, SM3 and BLAKE2b through the digest registry's streams.
class DigestHasher : public Hasher {
public:
    explicit DigestHasher(DigestKind kind) : stream_(kind) {}
    void update(const std::uint8_t* data, std::size_t n) override { stream_.update(data, n); }
    void finish(ChecksumValue& out) override
    {
        out.name = digestShownName(stream_.kind());
        out.digest = stream_.finish();
    }

private:
    DigestStream stream_;
};

class CrcHasher : public Hasher {
public:
    // The name is passed in because CrcStream does not report one; it becomes the name shown in
    // the report.
    CrcHasher(std::unique_ptr<CrcStream> crc, std::string name) : crc_(std::move(crc)), name_(std::move(name)) {}
    void update(const std::uint8_t* data, std::size_t n) override { crc_->update(data, n); }
    void finish(ChecksumValue& out) override
    {
        out.name = name_;
        // Marks `crc` and `width` as the valid result; DigestHasher fills `digest` instead.
        out.isCrc = true;
        out.width = crc_->width();
        out.crc = crc_->value();
    }

private:
    std::unique_ptr<CrcStream> crc_;
    std::string name_;
};

// Tests one mask bit per algorithm. The order of the pushes is the order of the report's values,
// whatever the caller's mask looks like; a mask of 0 gives an empty list.
std::vector<std::unique_ptr<Hasher>> makeHashers(unsigned algorithms)
{
    std::vector<std::unique_ptr<Hasher>> h;
    auto want = [&](Algorithm a) { return (algorithms & static_cast<unsigned>(a)) != 0; };
    if (want(Algorithm::Crc32))
        h.push_back(std::make_unique<CrcHasher>(makeCrc32(), "CRC-32/ISO-HDLC"));
    if (want(Algorithm::Crc32c))
        h.push_back(std::make_unique<CrcHasher>(makeCrc32c(), "CRC-32C"));
    constexpr std::pair<Algorithm, DigestKind> kDigestsInOrder[] = {
        {Algorithm::Md5, DigestKind::Md5},
        {Algorithm::Sha1, DigestKind::Sha1},
        {Algorithm::Sha256, DigestKind::Sha256},
        {Algorithm::Sha512, DigestKind::Sha512},
        {Algorithm::Sm3, DigestKind::Sm3},
        {Algorithm::Sha3_256, DigestKind::Sha3_256},
        {Algorithm::Blake2b512, DigestKind::Blake2b512},
    };
    for (const auto& [algorithm, kind] : kDigestsInOrder)
        if (want(algorithm))
            h.push_back(std::make_unique<DigestHasher>(kind));
    return h;
}

// --- the file ------------------------------------------------------------------

class File : public ByteSource {
public:
    // Borrows the open file, which must outlive this adapter; reads continue from the file's
    // current position.
    explicit File(platform::ReadOnlyFile& file) : file_(file) {}
    long long read(std::uint8_t* out, std::size_t n, int& error) override { return file_.read(out, n, error); }

private:
    platform::ReadOnlyFile& file_;
};

ChecksumStatus refusedStatus(platform::OpenRefusal refusal)
{
    switch (refusal) {
    case platform::OpenRefusal::NotFound:
        return ChecksumStatus::NotFound;
    case platform::OpenRefusal::NoPermission:
        return ChecksumStatus::NoPermission;
    case platform::OpenRefusal::Folder:
        return ChecksumStatus::IsFolder;
    case platform::OpenRefusal::NotRegular:
        return ChecksumStatus::NotRegular;
    case platform::OpenRefusal::Failed:
    case platform::OpenRefusal::None:
        break;
    }
    // Failed and None both arrive here, so every refusal maps to some error status.
    return ChecksumStatus::OpenFailed;
}

// --- one read, many algorithms ---------------------------------------------------

struct Slot {
    std::unique_ptr<std::uint8_t[]> data;
    // Written by the reading thread without the mutex. That works because the slot is idle
    // (pending 0) and no worker looks at it before publish() raises produced_.
    std::size_t size = 0;
    std::size_t pending = 0;  // algorithms that have not had this chunk yet
};

// A ring with one producer: the reading thread repeats acquire, fill, publish, then calls drain
// once. Chunk k lives in slot k % kRingSlots, and each algorithm walks through the chunks at its
// own pace.
class Pipeline {
public:
    Pipeline(std::vector<std::unique_ptr<Hasher>>& hashers, unsigned threads)
        : hashers_(hashers), next_(hashers.size(), 0), busy_(hashers.size(), false)
    {
        for (Slot& s : slots_)
            s.data = std::make_unique<std::uint8_t[]>(kChunkSize);
        // Started last, because work() uses the slots and counters at once.
        for (unsigned i = 0; i < threads; ++i)
            workers_.emplace_back([this] { work(); });
    }
    ~Pipeline() { stop(); }

    // Waits for a free slot and returns it for the caller to fill.
    Slot& acquire()
    {
        std::unique_lock lock(mutex_);
        Slot& s = slots_[produced_ % kRingSlots];
        // The slot may still hold the chunk from kRingSlots earlier. Waiting for its slowest
        // algorithm keeps that data from being overwritten and bounds the memory when reading
        // outruns hashing. Nothing is claimed yet: if the read then fails, produced_ is unchanged
        // and the workers never see the slot.
        changed_.wait(lock, [&] { return s.pending == 0; });
        return s;
    }
    // The slot from acquire() now holds the next chunk.
    void publish(Slot& s)
    {
        {
            std::lock_guard lock(mutex_);
            // Both changes happen under one lock, so a worker that sees the new produced_ also
            // finds the full pending count to decrement.
            s.pending = hashers_.size();
            ++produced_;
        }
        changed_.notify_all();
    }
    // Every published chunk has gone through every algorithm; then the
    // workers end.
    void drain()
    {
        {
            std::unique_lock lock(mutex_);
            finished_ = true;
            changed_.notify_all();
            // Waits on next_, which advances only after an update has returned, so no hasher is
            // still running when this ends. Only then may stop() set abandoned_ without losing
            // chunks.
            changed_.wait(lock, [&] {
                return std::all_of(next_.begin(), next_.end(), [&](std::uint64_t n) { return n == produced_; });
            });
        }
        stop();
    }
    // Ends the workers after the chunks they are on.
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            // Makes workers leave even with published chunks left over, which is what an error or
            // a cancel needs. The destructor calls this again after drain(); the joinable() test
            // makes the second call do nothing.
            abandoned_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_)
            if (t.joinable())
                t.join();
    }

private:
    // The worker loop. The mutex is held throughout except during the hashing itself, so picking
    // an algorithm and marking it busy is one step.
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (abandoned_)
                return;
            // The algorithm furthest behind whose next chunk is ready.
            std::size_t pick = hashers_.size();
            // The one furthest behind holds the oldest slot, the one the reader will wait for.
            // With next_ = {5, 3, 4}, produced_ = 6 and algorithm 1 busy, algorithm 2 is picked,
            // since 4 is less than 5.
            for (std::size_t i = 0; i < hashers_.size(); ++i)
                if (!busy_[i] && next_[i] < produced_ && (pick == hashers_.size() || next_[i] < next_[pick]))
                    pick = i;
            if (pick == hashers_.size()) {
                // With finished_ set but another worker still hashing, this one waits; the
                // notification after that update wakes it to check again.
                if (finished_ &&
                    std::all_of(next_.begin(), next_.end(), [&](std::uint64_t n) { return n == produced_; }))
                    return;
                changed_.wait(lock);
                continue;
            }
            busy_[pick] = true;
            Slot& s = slots_[next_[pick] % kRingSlots];
            // Hashing without the lock lets algorithms run in parallel. The buffer stays put
            // because this algorithm still counts in s.pending, and busy_ keeps other workers off
            // this hasher, whose chunks must arrive in order.
            lock.unlock();
            hashers_[pick]->update(s.data.get(), s.size);
            lock.lock();
            busy_[pick] = false;
            ++next_[pick];
            --s.pending;
            // A finished chunk can free a slot for acquire(), complete drain(), or make this
            // algorithm available to another worker.
            changed_.notify_all();
        }
    }

    std::vector<std::unique_ptr<Hasher>>& hashers_;
    std::array<Slot, kRingSlots> slots_;
    std::vector<std::uint64_t> next_;  // per algorithm: index of its next chunk
    // True while a worker is inside that algorithm's update. Elements of a vector<bool> can share
    // storage, so even writes to different ones need the mutex.
    std::vector<bool> busy_;
    std::uint64_t produced_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    std::mutex mutex_;
    // Shared by the reader and the workers, which wait for different conditions; hence notify_all,
    // as a single wake-up could reach the wrong thread.
    std::condition_variable changed_;
    std::vector<std::thread> workers_;
};

void hashRegion(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                const ProgressFunction& progress, bool toEnd);
void checksumUnsized(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                     const ProgressFunction& progress);

}  // namespace

// The stream made for the name check is dropped again; hashRegion builds the one that is fed.
// Every refusal returns before anything is hashed.
ChecksumReport checksumFile(const ChecksumRequest& request, const ProgressFunction& progress)
{
    ChecksumReport report;
    auto fail = [&](ChecksumStatus status, int error = 0) {
        report.status = status;
        report.error = error;
        return report;
    };

    // The model first: a misspelt name is reported before any file work.
    if (!request.crcModel.empty() && !makeCatalogueCrc(request.crcModel, report.modelName))
        return fail(ChecksumStatus::UnknownModel);

    platform::ReadOnlyFile opened(request.path);
    if (!opened.isOpen())
        return fail(refusedStatus(opened.refusal()), opened.error());
    report.fileSize = opened.size();
    File file(opened);

    report.offset = request.offset;
    // Has to come before the range checks: against a size of 0 any offset above 0 would be
    // refused, and "the whole rest" would be no bytes.
    if (report.fileSize == 0) {
        checksumUnsized(file, request, report, progress);
        return report;
    }
    // An offset equal to the size is allowed and leaves an empty region. This check also keeps the
    // subtractions below from wrapping.
    if (request.offset > report.fileSize)
        return fail(ChecksumStatus::RegionBeyondEnd);
    report.length = request.wholeRest ? report.fileSize - request.offset : request.length;
    // Compares with what is left instead of adding offset and length, which could overflow. Size
    // 100, offset 90, length 20: 20 > 10, so it is refused.
    if (report.length > report.fileSize - request.offset)
        return fail(ChecksumStatus::RegionBeyondEnd);
    if (request.offset > 0)
        if (const int e = opened.seek(request.offset); e != 0) {
            report.failedAt = request.offset;
            return fail(ChecksumStatus::ReadFailed, e);
        }

    checksumSource(file, request, report, progress);
    return report;
}

// The caller must have set report.offset and report.length and placed the source at the region's
// start; request.offset and request.length are not consulted here.
void checksumSource(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                    const ProgressFunction& progress)
{
    hashRegion(source, request, report, progress, false);
}

namespace {

// With `toEnd` the region runs until a read comes up short and report.length is set afterwards;
// otherwise exactly report.length bytes must be there.
void hashRegion(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                const ProgressFunction& progress, bool toEnd)
{
    auto fail = [&](ChecksumStatus status, int error = 0) {
        report.status = status;
        report.error = error;
    };
    std::unique_ptr<CrcStream> model;
    if (!request.crcModel.empty()) {
        model = makeCatalogueCrc(request.crcModel, report.modelName);
        if (!model)
            return fail(ChecksumStatus::UnknownModel);
    }
    std::vector<std::unique_ptr<Hasher>> hashers = makeHashers(request.algorithms);
    // Added last, so the named model is also the last value in the report.
    if (model)
        hashers.push_back(std::make_unique<CrcHasher>(std::move(model), report.modelName));

    // One worker per core, at most one per algorithm; a region of one chunk
    // or less is not worth a thread, nor is data of unknown length (the
    // small files of /proc and /sys).
    unsigned threads = request.threads ? request.threads : std::max(1u, std::thread::hardware_concurrency());
    // Eight cores and three algorithms give three workers: a fourth would find nothing to do, as
    // an algorithm takes one chunk at a time. 0 means hashing on the calling thread.
    threads = std::min<unsigned>(threads, static_cast<unsigned>(hashers.size()));
    if (toEnd || report.length <= kChunkSize)
        threads = 0;

    std::uint64_t done = 0;
    bool ended = false;  // toEnd: the data has ended
    // An empty region of known length is never read; the hashers then finish on no input.
    auto more = [&] { return toEnd ? !ended : done < report.length; };
    auto readChunk = [&](std::uint8_t* buffer, std::size_t& size) {
        const std::size_t want =
            toEnd ? kChunkSize : static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, report.length - done));
        int error = 0;
        const long long got = source.read(buffer, want, error);
        if (got < 0) {
            report.failedAt = report.offset + done;
            fail(ChecksumStatus::ReadFailed, error);
            return false;
        }
        // Relies on the source returning less than asked only at the end of its data.
        if (static_cast<std::size_t>(got) < want) {
            if (!toEnd) {
                // The position where the data stopped: offset 1000, nothing done yet, 500 wanted
                // and 300 got gives 1300. checksumUnsized takes this as the file's size.
                report.failedAt = report.offset + done + static_cast<std::uint64_t>(got);
                fail(ChecksumStatus::EndedEarly);
                return false;
            }
            // Data that is an exact multiple of the chunk size takes one more read, which returns
            // 0 bytes and ends the loop.
            ended = true;
        }
        size = static_cast<std::size_t>(got);
        done += size;
        return true;
    };
    auto keepGoing = [&] {
        // Data of unknown length: the bytes read so far, with no total.
        if (progress && !(toEnd ? progress(report.offset + done, 0) : progress(done, report.length))) {
            // Progress is also reported after the last chunk, so a refusal there still cancels and
            // no values are written.
            fail(ChecksumStatus::Cancelled);
            return false;
        }
        return true;
    };

    if (threads == 0) {
        std::vector<std::uint8_t> buffer(
            toEnd ? kChunkSize : static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, report.length)));
        while (more()) {
            std::size_t size = 0;
            if (!readChunk(buffer.data(), size))
                return;
            for (auto& h : hashers)
                h->update(buffer.data(), size);
            if (!keepGoing())
                return;
        }
    } else {
        // Declared after `hashers`, so on an early return its destructor joins the workers before
        // the hashers they use are destroyed.
        Pipeline pipeline(hashers, threads);
        while (more()) {
            Slot& slot = pipeline.acquire();
            if (!readChunk(slot.data.get(), slot.size))
                return;  // the pipeline stops its workers as it goes
            pipeline.publish(slot);
            if (!keepGoing())
                return;
        }
        // Needed before finish() below, which runs on this thread and must see every chunk hashed.
        pipeline.drain();
    }
    if (toEnd)
        report.length = done;

    report.values.resize(hashers.size());
    for (std::size_t i = 0; i < hashers.size(); ++i)
        hashers[i]->finish(report.values[i]);
}

// Reads and drops up to `n` bytes; `skipped` is how many there were. False
// on a read error or Cancel (report filled in). Progress counts from `base`,
// the bytes read before, with no total: the end is not known.
bool skipBytes(ByteSource& source, std::uint64_t n, std::uint64_t base, std::uint64_t& skipped, ChecksumReport& report,
               const ProgressFunction& progress)
{
    // With n = 0 the buffer is empty, the loop does not run and the result is true.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, n)));
    skipped = 0;
    while (skipped < n) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), n - skipped));
        int error = 0;
        const long long got = source.read(buffer.data(), want, error);
        if (got < 0) {
            report.status = ChecksumStatus::ReadFailed;
            report.error = error;
            report.failedAt = base + skipped;
            return false;
        }
        skipped += static_cast<std::uint64_t>(got);
        // A short read means the end of the data; it is no error here, and the caller compares
        // `skipped` with what it needed.
        if (static_cast<std::size_t>(got) < want)
            break;
        if (progress && !progress(base + skipped, 0)) {
            report.status = ChecksumStatus::Cancelled;
            return false;
        }
    }
    return true;
}

// A file whose reported size is 0 may still hold data: the files of /proc
// and /sys give their contents only to a read. Its size is what a read to
// the end finds, so the region is found by reading too; the checksums are
// never those of no bytes when there were some.
void checksumUnsized(ByteSource& source, const ChecksumRequest& request, ChecksumReport& report,
                     const ProgressFunction& progress)
{
    std::uint64_t skipped = 0;
    // Reads up to the offset instead of seeking, which also shows whether the data reaches that
    // far.
    if (!skipBytes(source, request.offset, 0, skipped, report, progress))
        return;
    // Offset 100 in 40 bytes of data: skipped is 40, which is then the true size.
    if (skipped < request.offset) {
        report.fileSize = skipped;
        report.status = ChecksumStatus::RegionBeyondEnd;
        return;
    }
    if (request.wholeRest) {
        hashRegion(source, request, report, progress, true);
        report.fileSize = request.offset + report.length;
        return;
    }
    report.length = request.length;
    hashRegion(source, request, report, progress, false);
    // The read showed that the region was too long, so this becomes the same status a sized file
    // gets. Offset 10, length 50, 40 bytes of data: 30 are read, failedAt is 40, and that moves to
    // fileSize.
    if (report.status == ChecksumStatus::EndedEarly) {
        report.fileSize = report.failedAt;
        report.failedAt = 0;
        report.status = ChecksumStatus::RegionBeyondEnd;
        return;
    }
    if (report.status != ChecksumStatus::Ok)
        return;
    // The rest of the data, for the size.
    const std::uint64_t end = request.offset + request.length;
    std::uint64_t rest = 0;
    // The limit keeps end + rest from overflowing; in practice the loop stops at the end of the
    // data.
    if (!skipBytes(source, UINT64_MAX - end, end, rest, report, progress)) {
        // The checksums were already complete, but a report that says failed or cancelled carries
        // none.
        report.values.clear();
        return;
    }
    report.fileSize = end + rest;
}

}  // namespace

}  // namespace korvex::filecheck
