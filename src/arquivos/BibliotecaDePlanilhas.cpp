#include "arquivos/BibliotecaDePlanilhas.h"

#include "core/Failure.h"

#include <QLibrary>

#include <optional>

namespace {

// The library's soname version: the ABI these declarations come from.
constexpr int versao = 4;

template <class Funcao>
void resolver(QLibrary& biblioteca, Funcao& funcao, const char* nome) {
    funcao = reinterpret_cast<Funcao>(biblioteca.resolve(nome));
    if (!funcao) {
        throw Failure(QStringLiteral("A biblioteca de planilhas (libxlsxwriter) não tem a função %1: %2")
                          .arg(QString::fromLatin1(nome), biblioteca.errorString()));
    }
}

BibliotecaDePlanilhas carregarAgora() {
    // By its name and soname version only: the system's own library search, as the dynamic
    // linker would do at start.
    QLibrary biblioteca(QStringLiteral("xlsxwriter"), versao);
    if (!biblioteca.load()) {
        throw Failure(QStringLiteral("Não foi possível carregar a biblioteca de planilhas (libxlsxwriter): %1")
                          .arg(biblioteca.errorString()));
    }
    BibliotecaDePlanilhas funcoes;
    resolver(biblioteca, funcoes.workbook_new_opt, "workbook_new_opt");
    resolver(biblioteca, funcoes.workbook_add_worksheet, "workbook_add_worksheet");
    resolver(biblioteca, funcoes.workbook_add_format, "workbook_add_format");
    resolver(biblioteca, funcoes.workbook_close, "workbook_close");
    resolver(biblioteca, funcoes.format_set_bold, "format_set_bold");
    resolver(biblioteca, funcoes.worksheet_set_column, "worksheet_set_column");
    resolver(biblioteca, funcoes.worksheet_write_string, "worksheet_write_string");
    resolver(biblioteca, funcoes.worksheet_write_number, "worksheet_write_number");
    resolver(biblioteca, funcoes.worksheet_freeze_panes, "worksheet_freeze_panes");
    resolver(biblioteca, funcoes.worksheet_autofilter, "worksheet_autofilter");
    resolver(biblioteca, funcoes.lxw_strerror, "lxw_strerror");
    // The QLibrary object goes; the library stays loaded until the program ends.
    return funcoes;
}

}  // namespace

const BibliotecaDePlanilhas& BibliotecaDePlanilhas::carregar() {
    // A failed load is tried again at the next export (the library may have been installed
    // since).
    static std::optional<BibliotecaDePlanilhas> carregada;
    if (!carregada) {
        carregada = carregarAgora();
    }
    return *carregada;
}
