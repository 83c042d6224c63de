#pragma once

#include <xlsxwriter.h>

// libxlsxwriter, loaded the first time a workbook is written rather than with the program:
// the library brings OpenSSL's libcrypto with it, more than a megabyte of memory and some
// milliseconds at every start for a file most sessions never write. The functions keep the
// library's names and types.
class BibliotecaDePlanilhas {
public:
    // The loaded library; raises a Failure, in Portuguese, when it cannot be found or lacks a
    // function. Loaded once and kept until the program ends.
    static const BibliotecaDePlanilhas& carregar();

    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_freeze_panes) worksheet_freeze_panes = nullptr;
    decltype(&::worksheet_autofilter) worksheet_autofilter = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};
