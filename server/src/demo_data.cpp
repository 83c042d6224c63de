#include "demo_data.h"

#include <string>
#include <utility>

namespace tuvira {
namespace {

struct Layout {
  int number;              // used in the ids: loc-N, vaga-N-M
  int numbered;            // "Vaga 1" .. "Vaga <numbered>"
  int perFloor;            // numbered spaces on each floor
  std::int64_t lowestFloor;
  std::vector<std::pair<std::string, std::string>> named; // name without digits, kind
};

// Spaces near the entrance are reserved for people with disabilities, a few
// have chargers, the last ones are for motorcycles; the rest take any car.
std::string kindOf(int n, int numbered) {
  if (n <= 2)
    return "Pcd";
  if (n % 6 == 0)
    return "Electric";
  if (n > numbered - 3)
    return "Moto";
  return "Combustion";
}

// A fixed, scattered pattern, so every run shows the same picture.
bool occupiedAt(int location, int n) { return (n * 7 + location * 3) % 5 < 2; }

LocationRecord build(LocationRecord location, const Layout &layout) {
  location.id = "loc-" + std::to_string(layout.number);
  auto spaceId = [&](int n) {
    return "vaga-" + std::to_string(layout.number) + "-" + std::to_string(n);
  };
  for (int n = 1; n <= layout.numbered; ++n) {
    location.spaces.push_back(SpaceRecord{spaceId(n), layout.lowestFloor + (n - 1) / layout.perFloor,
                                          "Vaga " + std::to_string(n),
                                          occupiedAt(layout.number, n), kindOf(n, layout.numbered)});
  }
  int n = layout.numbered;
  for (const auto &[name, kind] : layout.named) {
    ++n;
    location.spaces.push_back(
        SpaceRecord{spaceId(n), layout.lowestFloor, name, occupiedAt(layout.number, n), kind});
  }
  return location;
}

// A large car park: six levels (floors -2 to 3) of 400 spaces in four sectors each,
// named after the sector letter and a number that begins with the level
// ("A-1001" .. "D-1400" on the lowest, "A-6001" .. "D-6400" on the highest), so
// the grid lists them level by level. Each level has spaces for people with
// disabilities by the lifts, chargers every tenth space and motorcycles at the
// end; the attendants' booths have no number.
LocationRecord largeLocation(int number) {
  LocationRecord location{{}, "Shopping Vila Olímpia - Edifício Garagem",
                          "Rua Olimpíadas, 360 - Vila Olímpia, São Paulo - SP, 04551-000",
                          20, 6, 3, 14, {}};
  location.id = "loc-" + std::to_string(number);
  constexpr int levels = 6;
  constexpr int perLevel = 400;
  constexpr std::int64_t lowestFloor = -2;
  int serial = 0;
  for (int level = 1; level <= levels; ++level) {
    for (int n = 1; n <= perLevel; ++n) {
      std::string kind = "Combustion";
      if (n <= 8)
        kind = "Pcd";
      else if (n > perLevel - 20)
        kind = "Moto";
      else if (n % 10 == 0)
        kind = "Electric";
      const char sector = static_cast<char>('A' + (n - 1) / 100);
      ++serial;
      location.spaces.push_back(SpaceRecord{
          "vaga-" + std::to_string(number) + "-" + std::to_string(serial),
          lowestFloor + level - 1,
          std::string(1, sector) + "-" + std::to_string(level * 1000 + n),
          (n * 7 + level * 3) % 5 < 2 || (level == 2 && n <= 120), kind});
    }
    ++serial;
    location.spaces.push_back(SpaceRecord{
        "vaga-" + std::to_string(number) + "-" + std::to_string(serial), lowestFloor + level - 1,
        "Guarita Nível " + std::to_string(level), false, "Van"});
  }
  return location;
}

} // namespace

std::vector<LocationRecord> demoLocations() {
  std::vector<LocationRecord> locations;
  locations.push_back(build(
      LocationRecord{{}, "Estacionamento Central Paulista",
                     "Rua Augusta, 1508 - Consolação, São Paulo - SP, 01304-001", 15, 5, 3, 12, {}},
      Layout{1, 40, 20, -1, {{"Coberta", "Combustion"}, {"Carga e Descarga", "Van"}}}));
  locations.push_back(build(
      LocationRecord{{}, "Garagem Praia de Botafogo",
                     "Praia de Botafogo, 340 - Botafogo, Rio de Janeiro - RJ, 22250-040", 10, 8, 4,
                     15, {}},
      Layout{2, 24, 12, 0, {{"Visitante", "Combustion"}}}));
  locations.push_back(build(
      LocationRecord{{}, "Estacionamento Savassi",
                     "Rua Pernambuco, 1000 - Savassi, Belo Horizonte - MG, 30130-151", 20, 4, 2, 9,
                     {}},
      Layout{3, 12, 12, 1, {{"Coberta", "Electric"}, {"Portaria", "Moto"}}}));
  return locations;
}

std::vector<LocationRecord> demoLargeLocations() { return {largeLocation(4)}; }

} // namespace tuvira
