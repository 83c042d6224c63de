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

} // namespace tuvira
