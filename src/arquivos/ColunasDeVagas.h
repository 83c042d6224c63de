#pragma once

#include <QLatin1StringView>

#include <array>

// The columns of a table of spaces, in the order in which the exports (CSV and spreadsheet)
// write them and by the names with which the import finds them.
class ColunasDeVagas {
public:
    enum Coluna { Id, Nome, Andar, Tipo, Ocupada, Pendente, Quantidade };

    static constexpr std::array<QLatin1StringView, Quantidade> nomes{
        QLatin1StringView("id"),      QLatin1StringView("nome"),    QLatin1StringView("andar"),
        QLatin1StringView("tipo"),    QLatin1StringView("ocupada"), QLatin1StringView("pendente")};

    // The columns an import reads: all but "pendente", which only says what the file was
    // written with.
    static constexpr int lidas = Pendente;
};
