// Decoding speed of the locations reply: every choice of a location reloads all locations,
// so this runs on the administrator's path each time. Builds a reply of 1,000 locations with
// 100 spaces each (about 11 MB), then times turning its bytes into LocationModel records
// with the program's decoder (charset check, simdjson DOM, type checks) and, for comparison,
// with nlohmann/json into the same records with the same checks. Prints median times,
// throughput and the ratio, and the slowest round of the program's decoder beside the goals.
// Every other round of the program's decoder comes after its reader gave the memory of its
// buffers back (as the program does a few seconds after a large reply), so that the goals
// hold for a load that finds them kept and for one that must get them again.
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int locationCount = 1000;
constexpr int spacesPerLocation = 100;
constexpr int rounds = 15;

QByteArray uuidLike(int a, int b) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-b%03x-%012x", 0x3fa85f64u + unsigned(a), unsigned(b) & 0xffff,
                  unsigned(a) & 0xfff, unsigned(b) & 0xfff, 0x2c963f66u + unsigned(a * 131 + b));
    return QByteArray(text);
}

QByteArray buildReply() {
    static const char* const kinds[] = {"Electric", "Combustion", "Pcd", "Combustion", "Other"};
    QByteArray out;
    out.reserve(12 * 1024 * 1024);
    out += '[';
    for (int l = 0; l < locationCount; ++l) {
        if (l) {
            out += ',';
        }
        out += R"({"id":")" + uuidLike(l, 0) + R"(","name":"Estacionamento )" + QByteArray::number(l) +
               R"(","address":"Avenida Paulista, )" + QByteArray::number(1000 + l) +
               R"( - São Paulo","reservationGraceInMinutes":15,"cancellationFeeRate":2.5,)"
               R"("reservationFeeRate":3,"hourlyParkingRate":12.75,"parkingSpaces":[)";
        for (int s = 0; s < spacesPerLocation; ++s) {
            if (s) {
                out += ',';
            }
            out += R"({"id":")" + uuidLike(l, s + 1) + R"(","floor":)" + QByteArray::number(s % 7 - 2) +
                   R"(,"name":"Vaga )" + QByteArray::number(spacesPerLocation - s) + R"(","isOccupied":)" +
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

}  // namespace

int main() {
    tuneAllocator();  // as the program does
    const QByteArray reply = buildReply();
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
    std::printf("  every round: slowest %.2f ms, %.1f MB/s [goal: at least 500 MB/s], %.1fx nlohmann/json's "
                "median [goal: at least 10x]\n",
                slowest, mbps(slowest), theirs.medianMs / slowest);
    if (ours.digest != theirs.digest) {
        std::printf("the two decoders built different records\n");
        return 1;
    }
    return 0;
}
