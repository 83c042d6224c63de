#include "arquivos/BibliotecaDeArquivosZip.h"

#include "arquivos/BibliotecaDoSistema.h"

namespace {

// The library's soname version: the ABI these declarations come from.
constexpr int versaoDaLibzip = 4;

BibliotecaDeArquivosZip carregarLibzip() {
    BibliotecaDoSistema biblioteca(QStringLiteral("zip"), versaoDaLibzip, QStringLiteral("biblioteca de arquivos zip (libzip)"));
    BibliotecaDeArquivosZip funcoes;
    biblioteca.resolver(funcoes.zip_open, "zip_open");
    biblioteca.resolver(funcoes.zip_open_from_source, "zip_open_from_source");
    biblioteca.resolver(funcoes.zip_discard, "zip_discard");
    biblioteca.resolver(funcoes.zip_source_buffer_create, "zip_source_buffer_create");
    biblioteca.resolver(funcoes.zip_source_free, "zip_source_free");
    biblioteca.resolver(funcoes.zip_error_init, "zip_error_init");
    biblioteca.resolver(funcoes.zip_error_fini, "zip_error_fini");
    biblioteca.resolver(funcoes.zip_error_code_zip, "zip_error_code_zip");
    biblioteca.resolver(funcoes.zip_get_error, "zip_get_error");
    biblioteca.resolver(funcoes.zip_name_locate, "zip_name_locate");
    biblioteca.resolver(funcoes.zip_stat_init, "zip_stat_init");
    biblioteca.resolver(funcoes.zip_stat_index, "zip_stat_index");
    biblioteca.resolver(funcoes.zip_fopen_index, "zip_fopen_index");
    biblioteca.resolver(funcoes.zip_fread, "zip_fread");
    biblioteca.resolver(funcoes.zip_fclose, "zip_fclose");
    return funcoes;
}

}  // namespace

const BibliotecaDeArquivosZip& BibliotecaDeArquivosZip::carregar() {
    // Workbooks are read on threads of Qt's pool: the first call loads, under the guard the
    // language gives a local static. When it raises, the next call tries again.
    static const BibliotecaDeArquivosZip carregada = carregarLibzip();
    return carregada;
}
