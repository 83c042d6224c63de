// Decoding speed of the locations reply: every choice of a location reloads all locations,
// so this runs on the administrator's path each time. Builds a reply of 1,000 locations with
// 100 spaces each (about 11 MB), then times turning its bytes into LocationModel records
// with the program's decoder (charset check, simdjson DOM, type checks) and, for comparison,
// with nlohmann/json into the same records with the same checks. Prints median times,
// throughput and the ratio beside the goals (at least 1000 MB/s and 20 times nlohmann/json,
// on the medians), and the slowest round of the program's decoder.
// Every other round of the program's decoder comes after its reader gave the memory of its
// buffers back (as the program does a few seconds after a large reply), so that the figures
// cover a load that finds them kept and one that must get them again.
//
// Then a large operator's reply: 1,000 locations with 1,000 spaces each (about 99 MB), built
// and decoded in child processes that this program starts (itself again, with a hidden
// option), so that the decode timed first is the first large decode of its process: its time,
// the memory its process reached above what it held before it (the reply's bytes stay, as in
// the rounds above); 3 such processes (--fresh-runs N), the first of which then decodes the
// reply 3 times more (the buffers kept), for the warm median.
// Goals: the first at most 1.5 times the further ones, these at least 1000 MB/s, the peak
// above the memory before at most 2.5 times the reply's size; and the time per space at
// 1,000,000 spaces at most 1.25 times the time per space at 100,000 (the reply above, its
// rounds with the buffers kept): the decode grows linearly.
//
//   build/bin/bench-decode-locations [--fresh-runs 3]
#include "app/AllocatorTuning.h"
#include "core/JsonReader.h"
#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "net/LocationsReply.h"

#include "NlohmannLocations.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int locationCount = 1000;
constexpr int spacesPerLocation = 100;
constexpr int rounds = 15;
// The large operator's reply, and how often the first child decodes it after its first decode.
constexpr int largeSpacesPerLocation = 1000;
constexpr int warmRounds = 3;
const char* const oneLargeDecodeOption = "--one-large-decode";

QByteArray uuidLike(int a, int b) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-b%03x-%012x", 0x3fa85f64u + unsigned(a), unsigned(b) & 0xffff,
                  unsigned(a) & 0xfff, unsigned(b) & 0xfff, 0x2c963f66u + unsigned(a * 131 + b));
    return QByteArray(text);
}

// A reply of `locations` locations with `spaces` spaces each, with room after its bytes for
// the reader's padding (so that it is parsed in place, as a body from the network is).
QByteArray buildReply(int locations, int spaces) {
    static const char* const kinds[] = {"Electric", "Combustion", "Pcd", "Combustion", "Other"};
    QByteArray out;
    out.reserve(qsizetype(locations) * (400 + qsizetype(spaces) * 120));
    out += '[';
    for (int l = 0; l < locations; ++l) {
        if (l) {
            out += ',';
        }
        out += R"({"id":")" + uuidLike(l, 0) + R"(","name":"Estacionamento )" + QByteArray::number(l) +
               R"(","address":"Avenida Paulista, )" + QByteArray::number(1000 + l) +
               R"( - São Paulo","reservationGraceInMinutes":15,"cancellationFeeRate":2.5,)"
               R"("reservationFeeRate":3,"hourlyParkingRate":12.75,"parkingSpaces":[)";
        for (int s = 0; s < spaces; ++s) {
            if (s) {
                out += ',';
            }
            out += R"({"id":")" + uuidLike(l, s + 1) + R"(","floor":)" + QByteArray::number(s % 7 - 2) +
                   R"(,"name":"Vaga )" + QByteArray::number(spaces - s) + R"(","isOccupied":)" +
                   (s % 3 == 0 ? "true" : "false") + R"(,"type":")" + kinds[s % 5] + "\"}";
        }
        out += "]}";
    }
    out += ']';
    return out;
}

// A digest of the records, to check that both decoders built the same thing.
std::size_t digest(const QList<LocationModel>& locations) {
    std::size_t h = 0;
    for (const LocationModel& location : locations) {
        h = h * 31 + qHash(location.id()) + qHash(location.name());
        for (const ParkingSpaceModel& s : location.parkingSpaces()) {
            h = h * 31 + qHash(s.id()) + qHash(s.name()) + qHash(s.type()) + std::size_t(s.floor()) * 7 +
                (s.isOccupied() ? 1 : 0);
        }
    }
    return h;
}

struct Timing {
    double medianMs = 0;
    double minMs = 0;
    std::size_t digest = 0;
};

using Decoder = std::function<QList<LocationModel>()>;

// Page faults served without reading a file (fresh memory mapped in) so far.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double timeOnce(const Decoder& decode, std::size_t* check) {
    const auto start = std::chrono::steady_clock::now();
    QList<LocationModel> records = decode();
    const auto end = std::chrono::steady_clock::now();
    if (check) {
        *check = digest(records);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();  // records dropped after
}

Timing summary(std::vector<double> ms, std::size_t check) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), check};
}

double median(std::vector<double> values) {
    return summary(std::move(values), 0).medianMs;
}

// A field of /proc/self/status, in kB.
long statusKb(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    long kb = -1;
    char line[256];
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

// Processor time of this thread so far, in ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The child's part: the large reply built, then its first decode in this process and
// `further` more, printed for the parent as "first <ms> <processor ms>", "peak-above-kb <kB>"
// and "warm <ms> <processor ms>..." (only the decode is timed, as in timeOnce).
int oneLargeDecode(int further) {
    tuneAllocator();  // as the program does
    const QByteArray reply = buildReply(locationCount, largeSpacesPerLocation);
    const QByteArray contentType("application/json; charset=utf-8");
    const long rssBefore = statusKb("VmRSS:");
    std::size_t spaces = 0;
    const auto decodeOnce = [&] {
        const double cpuAtStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        const QList<LocationModel> records = LocationsReply::decode(reply, contentType);
        const auto end = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs() - cpuAtStart;
        spaces = 0;
        for (const LocationModel& location : records) {
            spaces += std::size_t(location.parkingSpaces().size());
        }
        std::printf(" %.3f %.3f", std::chrono::duration<double, std::milli>(end - start).count(), cpu);
    };
    std::printf("bytes %lld\nfirst", static_cast<long long>(reply.size()));
    decodeOnce();
    std::printf("\npeak-above-kb %ld\nwarm", statusKb("VmHWM:") - rssBefore);
    for (int i = 0; i < further; ++i) {
        decodeOnce();
    }
    std::printf("\n");
    return spaces == std::size_t(locationCount) * largeSpacesPerLocation ? 0 : 1;
}

// What one child reported.
struct LargeDecode {
    double replyMb = 0;
    double firstMs = 0;
    double firstCpuMs = 0;
    double peakAboveMb = 0;
    std::vector<double> warmMs;
    std::vector<double> warmCpuMs;
};

// Runs this program again with the hidden option and reads what it reports; false when it
// failed.
bool runLargeDecodeChild(int further, LargeDecode* result) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return false;
    }
    self[length] = 0;
    const std::string command = "'" + std::string(self) + "' " + oneLargeDecodeOption + " " + std::to_string(further);
    FILE* child = popen(command.c_str(), "r");
    if (!child) {
        return false;
    }
    std::string output;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, child)) {
        output.append(chunk, got);
    }
    if (pclose(child) != 0) {
        std::fprintf(stderr, "the child decoding the large reply failed:\n%s\n", output.c_str());
        return false;
    }
    std::istringstream lines(output);
    std::string key;
    bool first = false;
    bool peak = false;
    while (lines >> key) {
        if (key == "bytes") {
            long long bytes = 0;
            lines >> bytes;
            result->replyMb = double(bytes) / 1e6;
        } else if (key == "first") {
            first = bool(lines >> result->firstMs >> result->firstCpuMs);
        } else if (key == "peak-above-kb") {
            double kb = 0;
            peak = bool(lines >> kb);
            result->peakAboveMb = kb * 1024 / 1e6;
        } else if (key == "warm") {
            for (double ms = 0, cpu = 0; lines >> ms >> cpu;) {
                result->warmMs.push_back(ms);
                result->warmCpuMs.push_back(cpu);
            }
        } else {
            std::string rest;
            lines >> rest;
        }
    }
    return first && peak && int(result->warmMs.size()) == further;
}

}  // namespace

int main(int argc, char* argv[]) {
    int freshRuns = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], oneLargeDecodeOption) == 0) {
            return oneLargeDecode(i + 1 < argc ? std::max(0, std::atoi(argv[i + 1])) : 0);
        }
        if (std::strcmp(argv[i], "--fresh-runs") == 0 && i + 1 < argc) {
            freshRuns = std::max(1, std::atoi(argv[++i]));
        }
    }
    tuneAllocator();  // as the program does
    const QByteArray reply = buildReply(locationCount, spacesPerLocation);
    const QByteArray contentType("application/json; charset=utf-8");
    const double megabytes = double(reply.size()) / 1e6;

    const Decoder simdjsonDom = [&] { return LocationsReply::decode(reply, contentType); };
    const Decoder nlohmannJson = [&] { return NlohmannLocations::decode(reply); };

    // A warm-up round each (also checks that both build the same records), then rounds that
    // alternate between the two, so that both see the same state of the machine.
    std::size_t ourDigest = 0;
    std::size_t theirDigest = 0;
    timeOnce(simdjsonDom, &ourDigest);
    timeOnce(nlohmannJson, &theirDigest);
    std::vector<double> ourMs;
    std::vector<double> keptMs;
    std::vector<double> givenBackMs;
    std::vector<double> theirMs;
    long keptFaults = 0;
    long givenBackFaults = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool giveBack = i % 2 == 1;
        if (giveBack) {
            LocationsReply::reader().giveBackLargeBuffers();
        }
        const long faultsBefore = minorFaults();
        const double took = timeOnce(simdjsonDom, nullptr);
        (giveBack ? givenBackFaults : keptFaults) = minorFaults() - faultsBefore;
        ourMs.push_back(took);
        (giveBack ? givenBackMs : keptMs).push_back(took);
        theirMs.push_back(timeOnce(nlohmannJson, nullptr));
    }
    const Timing ours = summary(ourMs, ourDigest);
    const Timing theirs = summary(theirMs, theirDigest);
    const double slowest = *std::max_element(ourMs.begin(), ourMs.end());
    const auto mbps = [megabytes](double ms) { return megabytes / (ms / 1000.0); };

    std::printf("reply: %d locations x %d spaces, %.2f MB (%lld bytes)\n", locationCount,
                spacesPerLocation, megabytes, static_cast<long long>(reply.size()));
    std::printf("median of %d rounds (best in brackets)\n", rounds);
    std::printf("  simdjson DOM (LocationsReply::decode):     %8.2f ms [%8.2f]  %7.1f MB/s\n",
                ours.medianMs, ours.minMs, mbps(ours.medianMs));
    std::printf("  nlohmann/json, same records and checks:    %8.2f ms [%8.2f]  %7.1f MB/s\n",
                theirs.medianMs, theirs.minMs, mbps(theirs.medianMs));
    std::printf("  ratio: %.1fx\n", theirs.medianMs / ours.medianMs);
    std::printf("  simdjson DOM, buffers kept: median %.2f ms (%d rounds, %ld page faults in the last); after the "
                "reader gave their memory back: median %.2f ms (%d rounds, %ld page faults in the last)\n",
                summary(keptMs, 0).medianMs, int(keptMs.size()), keptFaults, summary(givenBackMs, 0).medianMs,
                int(givenBackMs.size()), givenBackFaults);
    std::printf("  on the medians: %.1f MB/s [goal: at least 1000 MB/s], %.1fx nlohmann/json [goal: at least 20x]\n",
                mbps(ours.medianMs), theirs.medianMs / ours.medianMs);
    std::printf("  every round: slowest %.2f ms, %.1f MB/s, %.1fx nlohmann/json's median\n", slowest, mbps(slowest),
                theirs.medianMs / slowest);
    std::fflush(stdout);

    // The large operator's reply, each first decode in a process of its own.
    std::vector<double> firstMs;
    std::vector<double> firstCpuMs;
    std::vector<double> warmMs;
    std::vector<double> warmCpuMs;
    std::vector<double> peakMb;
    double largeMb = 0;
    for (int run = 0; run < freshRuns; ++run) {
        // The further decodes in the first process only: each takes as long as a first one
        // would with the decoder of today, and the whole benchmark must stay short.
        LargeDecode child;
        if (!runLargeDecodeChild(run == 0 ? warmRounds : 0, &child)) {
            return 1;
        }
        largeMb = child.replyMb;
        firstMs.push_back(child.firstMs);
        firstCpuMs.push_back(child.firstCpuMs);
        warmCpuMs.insert(warmCpuMs.end(), child.warmCpuMs.begin(), child.warmCpuMs.end());
        peakMb.push_back(child.peakAboveMb);
        warmMs.insert(warmMs.end(), child.warmMs.begin(), child.warmMs.end());
    }
    std::string each;
    for (const double ms : firstMs) {
        char one[32];
        std::snprintf(one, sizeof one, "%s%.1f", each.empty() ? "" : ", ", ms);
        each += one;
    }
    const double largeSpaces = double(locationCount) * largeSpacesPerLocation;
    const double firstMedian = median(firstMs);
    const double warmMedian = median(warmMs);
    const auto largeMbps = [largeMb](double ms) { return largeMb / (ms / 1000.0); };
    std::printf("large reply: %d locations x %d spaces, %.2f MB, decoded first in %d fresh processes\n",
                locationCount, largeSpacesPerLocation, largeMb, freshRuns);
    std::printf("  first decode of a fresh process: median %.1f ms (each: %s), %.1f MB/s; processor time median "
                "%.1f ms\n",
                firstMedian, each.c_str(), largeMbps(firstMedian), median(firstCpuMs));
    std::printf("  warm decode (buffers kept): median %.1f ms over %d rounds after the first in one process, %.1f "
                "MB/s [goal: at least 1000 MB/s]; processor time median %.1f ms\n",
                warmMedian, int(warmMs.size()), largeMbps(warmMedian), median(warmCpuMs));
    std::printf("  first to warm: %.2fx [goal: at most 1.5x]; in processor time %.2fx\n", firstMedian / warmMedian,
                median(firstCpuMs) / median(warmCpuMs));
    std::printf("  peak above the memory before the first decode: median %.1f MB, %.2fx the reply's size "
                "[goal: at most 2.5x]\n",
                median(peakMb), median(peakMb) / largeMb);
    const double perSpaceSmall = summary(keptMs, 0).medianMs * 1e6 / (double(locationCount) * spacesPerLocation);
    const double perSpaceLarge = warmMedian * 1e6 / largeSpaces;
    std::printf("linearity: decode time per space %.1f ns at %d spaces (buffers kept), %.1f ns at %.0f spaces, "
                "%.2fx [goal: at most 1.25x]\n",
                perSpaceSmall, locationCount * spacesPerLocation, perSpaceLarge, largeSpaces,
                perSpaceLarge / perSpaceSmall);
    if (ours.digest != theirs.digest) {
        std::printf("the two decoders built different records\n");
        return 1;
    }
    return 0;
}
