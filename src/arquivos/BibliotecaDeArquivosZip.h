#pragma once

#include <zip.h>

// libzip, loaded the first time a workbook is read rather than with the program (see
// BibliotecaDoSistema): the library brings OpenSSL's libcrypto with it, for an import that most
// sessions never make. The functions keep the library's names and types.
class BibliotecaDeArquivosZip {
public:
    // The loaded library; raises a Failure, in Portuguese, when it cannot be found or lacks a
    // function. Safe to call from any thread; a failed load is tried again at the next call.
    static const BibliotecaDeArquivosZip& carregar();

    decltype(&::zip_open) zip_open = nullptr;
    decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
    decltype(&::zip_discard) zip_discard = nullptr;
    decltype(&::zip_source_buffer_create) zip_source_buffer_create = nullptr;
    decltype(&::zip_source_free) zip_source_free = nullptr;
    decltype(&::zip_error_init) zip_error_init = nullptr;
    decltype(&::zip_error_fini) zip_error_fini = nullptr;
    decltype(&::zip_error_code_zip) zip_error_code_zip = nullptr;
    decltype(&::zip_get_error) zip_get_error = nullptr;
    decltype(&::zip_name_locate) zip_name_locate = nullptr;
    decltype(&::zip_stat_init) zip_stat_init = nullptr;
    decltype(&::zip_stat_index) zip_stat_index = nullptr;
    decltype(&::zip_fopen_index) zip_fopen_index = nullptr;
    decltype(&::zip_fread) zip_fread = nullptr;
    decltype(&::zip_fclose) zip_fclose = nullptr;
};
