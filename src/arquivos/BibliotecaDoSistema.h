#pragma once

#include <QLibrary>
#include <QString>

// A library of the system opened when the program first needs it rather than with the program:
// one that brings OpenSSL's libcrypto with it costs megabytes of memory and milliseconds at
// every start, for files most sessions never read or write. Found by its name and soname
// version only, through the system's own library search, as the dynamic linker would at start.
// The library stays loaded until the program ends.
class BibliotecaDoSistema {
public:
    // lib<nome>.so.<versao>; raises a Failure, in Portuguese, naming `descricao` (for example
    // "biblioteca de planilhas (libxlsxwriter)") when it cannot be loaded.
    BibliotecaDoSistema(const QString& nome, int versao, const QString& descricao);

    // The function `nome` of the library into `funcao`; raises a Failure when the library
    // lacks it.
    template <class Funcao>
    void resolver(Funcao& funcao, const char* nome) {
        funcao = reinterpret_cast<Funcao>(endereco(nome));
    }

private:
    QFunctionPointer endereco(const char* nome);

    QLibrary m_biblioteca;
    QString m_descricao;
};
