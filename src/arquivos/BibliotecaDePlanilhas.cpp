#include "arquivos/BibliotecaDePlanilhas.h"

#include "arquivos/BibliotecaDoSistema.h"

namespace {

// The library's soname version: the ABI these declarations come from.
constexpr int versao = 4;

BibliotecaDePlanilhas carregarAgora() {
    BibliotecaDoSistema biblioteca(QStringLiteral("xlsxwriter"), versao,
                                   QStringLiteral("biblioteca de planilhas (libxlsxwriter)"));
    BibliotecaDePlanilhas funcoes;
    biblioteca.resolver(funcoes.workbook_new_opt, "workbook_new_opt");
    biblioteca.resolver(funcoes.workbook_add_worksheet, "workbook_add_worksheet");
    biblioteca.resolver(funcoes.workbook_add_format, "workbook_add_format");
    biblioteca.resolver(funcoes.workbook_close, "workbook_close");
    biblioteca.resolver(funcoes.format_set_bold, "format_set_bold");
    biblioteca.resolver(funcoes.worksheet_set_column, "worksheet_set_column");
    biblioteca.resolver(funcoes.worksheet_write_string, "worksheet_write_string");
    biblioteca.resolver(funcoes.worksheet_write_number, "worksheet_write_number");
    biblioteca.resolver(funcoes.worksheet_freeze_panes, "worksheet_freeze_panes");
    biblioteca.resolver(funcoes.worksheet_autofilter, "worksheet_autofilter");
    biblioteca.resolver(funcoes.lxw_strerror, "lxw_strerror");
    return funcoes;
}

}  // namespace

const BibliotecaDePlanilhas& BibliotecaDePlanilhas::carregar() {
    // As BibliotecaDeArquivosZip::carregar: loaded by the first call, under the guard the
    // language gives a local static; a failed load is tried again at the next export (the
    // library may have been installed since).
    static const BibliotecaDePlanilhas carregada = carregarAgora();
    return carregada;
}
