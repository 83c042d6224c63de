#include "models/FiltroDeVagas.h"
#include "models/OrdemDasVagas.h"
#include "models/ParkingSpaceKind.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

// The reservation screen's three models on their own, stacked as the screen stacks them:
// the spaces with their pending edits (VagasModel), the ones the criteria let through
// (VagasFiltradas) and the grid's four columns (GradeDeVagas). Each runs under Qt's model
// tester, which stops the test at the first broken promise of the model protocol.
namespace {

using Role = VagasModel::Papel;
using Criterios = FiltroDeVagas::Criterios;

ParkingSpaceModel vaga(const QString& id, qint64 andar, const QString& nome, bool ocupada, const QString& tipo) {
    return ParkingSpaceModel(id, andar, nome, ocupada, tipo);
}

bool mesmoValor(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return a.floor() == b.floor() && a.name() == b.name() && a.isOccupied() == b.isOccupied() && a.type() == b.type();
}

// What the models must show, kept the plain way: the list of the last load, updated by each
// acceptance, and the pending edits in order with their numbers and refusal marks; per
// space with edits, the API's value they were made on and the API's value they conflict
// with; per row, whether the last read found it changed.
struct Referencia {
    QList<ParkingSpaceModel> confirmadas;
    std::vector<bool> alteradas;
    std::map<QString, std::optional<ParkingSpaceModel>> bases;
    std::map<QString, ParkingSpaceModel> conflitos;
    bool carregado = false;
    struct Entrada {
        quint64 numero;
        ParkingSpaceModel vaga;
    };
    std::vector<Entrada> pendentes;
    std::map<QString, QString> recusas;

    bool pendente(const QString& id) const {
        return std::any_of(pendentes.cbegin(), pendentes.cend(), [&](const Entrada& e) { return e.vaga.id() == id; });
    }
    const ParkingSpaceModel& mostrada(int linha) const {
        const QString& id = confirmadas.at(linha).id();
        for (auto e = pendentes.crbegin(); e != pendentes.crend(); ++e) {
            if (e->vaga.id() == id) {
                return e->vaga;
            }
        }
        return confirmadas.at(linha);
    }
    const ParkingSpaceModel* ultima(const QString& id) const {
        for (auto e = pendentes.crbegin(); e != pendentes.crend(); ++e) {
            if (e->vaga.id() == id) {
                return &e->vaga;
            }
        }
        return nullptr;
    }
    void esquecerSeNaoPende(const QString& id) {
        if (!pendente(id)) {
            recusas.erase(id);
            bases.erase(id);
            conflitos.erase(id);
        }
    }
    void retirarDaVaga(const QString& id) {
        std::erase_if(pendentes, [&](const Entrada& e) { return e.vaga.id() == id; });
        esquecerSeNaoPende(id);
    }
    void editar(const ParkingSpaceModel& v, quint64 numero) {
        if (recusas.count(v.id())) {
            retirarDaVaga(v.id());
        }
        if (!pendente(v.id())) {
            std::optional<ParkingSpaceModel> base;
            for (const ParkingSpaceModel& c : confirmadas) {
                if (c.id() == v.id()) {
                    base = c;
                }
            }
            bases.insert_or_assign(v.id(), base);
        }
        pendentes.push_back({numero, v});
    }
    // Every value the API accepted, in order: a load's reply is as old as its start.
    QList<ParkingSpaceModel> aceitas;

    // The API accepted `aceita`, sent as entry `numero`, which may have been discarded since.
    void aceitar(quint64 numero, const ParkingSpaceModel& aceita) {
        const bool dela = std::any_of(pendentes.cbegin(), pendentes.cend(), [&](const Entrada& x) { return x.numero == numero; });
        std::erase_if(pendentes, [&](const Entrada& x) { return x.numero == numero; });
        for (ParkingSpaceModel& c : confirmadas) {
            if (c.id() == aceita.id()) {
                c = aceita;
            }
        }
        esquecerSeNaoPende(aceita.id());
        if (dela && pendente(aceita.id())) {
            bases[aceita.id()] = aceita;  // the later edits now stand on it
        }
        aceitas.append(aceita);
    }
    // A field at a time: a field the edit changed keeps the edit's value; a field changed
    // there, and by the edit to another value, is a conflict.
    void conciliar(const ParkingSpaceModel& api) {
        const QString& id = api.id();
        if (!pendente(id)) {
            return;
        }
        std::optional<ParkingSpaceModel>& base = bases[id];
        if (!base) {
            base = api;
            return;
        }
        const ParkingSpaceModel& b = *base;
        const ParkingSpaceModel& e = *ultima(id);
        const bool andar = b.floor() != api.floor() && b.floor() != e.floor() && e.floor() != api.floor();
        const bool nome = b.name() != api.name() && b.name() != e.name() && e.name() != api.name();
        const bool ocupada = b.isOccupied() != api.isOccupied() && b.isOccupied() != e.isOccupied() &&
                             e.isOccupied() != api.isOccupied();
        const bool tipo = b.type() != api.type() && b.type() != e.type() && e.type() != api.type();
        if (mesmoValor(b, api)) {
            conflitos.erase(id);
        } else if (andar || nome || ocupada || tipo) {
            conflitos.insert_or_assign(id, api);
        } else {
            for (Entrada& x : pendentes) {
                if (x.vaga.id() == id) {
                    const ParkingSpaceModel& v = x.vaga;
                    x.vaga = ParkingSpaceModel(id, v.floor() != b.floor() ? v.floor() : api.floor(),
                                               v.name() != b.name() ? v.name() : api.name(),
                                               v.isOccupied() != b.isOccupied() ? v.isOccupied() : api.isOccupied(),
                                               v.type() != b.type() ? v.type() : api.type());
                }
            }
            base = api;
            conflitos.erase(id);
        }
    }
    // A read of the same location again: rows stay where they are, gone spaces leave, new
    // ones come in after every space that does not come after them.
    void atualizar(QList<ParkingSpaceModel> lista, qsizetype desde) {
        for (qsizetype k = desde; k < aceitas.size(); ++k) {
            for (ParkingSpaceModel& c : lista) {
                if (c.id() == aceitas.at(k).id()) {
                    c = aceitas.at(k);
                }
            }
        }
        QList<ParkingSpaceModel> ficam;
        std::vector<bool> marcas;
        for (const ParkingSpaceModel& c : confirmadas) {
            for (const ParkingSpaceModel& n : lista) {
                if (n.id() == c.id()) {
                    const ParkingSpaceModel* e = ultima(c.id());
                    marcas.push_back(!mesmoValor(c, n) && !(e && mesmoValor(*e, n)));
                    ficam.append(n);
                    break;
                }
            }
        }
        QList<ParkingSpaceModel> novas;
        for (const ParkingSpaceModel& n : lista) {
            if (std::none_of(ficam.cbegin(), ficam.cend(), [&](const ParkingSpaceModel& c) { return c.id() == n.id(); })) {
                novas.append(n);
            }
        }
        OrdemDasVagas::ordenar(novas);
        for (const ParkingSpaceModel& n : novas) {
            qsizetype onde = 0;
            while (onde < ficam.size() && OrdemDasVagas::compareParkingSpaces(n, ficam.at(onde)) >= 0) {
                ++onde;
            }
            ficam.insert(onde, n);
            marcas.insert(marcas.begin() + onde, true);
        }
        confirmadas = ficam;
        alteradas = marcas;
        for (const ParkingSpaceModel& c : confirmadas) {
            conciliar(c);
        }
    }
    // The list of a load that began when `aceitas` held `desde` values: the ones accepted since
    // are newer than its reply.
    void carregar(QList<ParkingSpaceModel> lista, qsizetype desde) {
        for (qsizetype k = desde; k < aceitas.size(); ++k) {
            for (ParkingSpaceModel& c : lista) {
                if (c.id() == aceitas.at(k).id()) {
                    c = aceitas.at(k);
                }
            }
        }
        confirmadas = std::move(lista);
        alteradas.assign(static_cast<size_t>(confirmadas.size()), false);
        carregado = true;
        for (const ParkingSpaceModel& c : confirmadas) {
            conciliar(c);
        }
    }
    // The criteria, read the plain way.
    static bool aceita(const Criterios& c, const ParkingSpaceModel& v) {
        if (!c.texto.isEmpty() && !FiltroDeVagas::dobrar(v.name()).contains(FiltroDeVagas::dobrar(c.texto))) {
            return false;
        }
        if (c.tipo && ParkingSpaceKind::of(v.type()) != *c.tipo) {
            return false;
        }
        if (c.status != FiltroDeVagas::Status::Todos && v.isOccupied() != (c.status == FiltroDeVagas::Status::Ocupada)) {
            return false;
        }
        return !c.andar || v.floor() == *c.andar;
    }
};

class Pilha {
public:
    Pilha() : filtradas(&modelo) {
        grade.setSourceModel(&filtradas);
    }
    VagasModel modelo;
    VagasFiltradas filtradas;
    GradeDeVagas grade;
    QAbstractItemModelTester testeDoModelo{&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester testeDoFiltro{&filtradas, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester testeDaGrade{&grade, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// A long list (more names than three slices of the proxy's folding) of names of several
// sorts, in ids' order; `deslocar` moves the names one id further.
QList<ParkingSpaceModel> listaLonga(int deslocar = 0, int quantas = 3 * int(VagasFiltradas::nomesPorVez) + 5) {
    const QStringList nomes{QStringLiteral("Vaga %1"), QStringLiteral("Elétrica %1"), QStringLiteral("São João %1"),
                            QString(), QStringLiteral("ÅNGSTRÖM %1 ç"), QStringLiteral("\U0001F697 %1")};
    QList<ParkingSpaceModel> lista;
    lista.reserve(quantas);
    for (int i = 0; i < quantas; ++i) {
        const int n = i + deslocar;
        const QString& nome = nomes.at(n % nomes.size());
        lista.append(vaga(QStringLiteral("v%1").arg(i, 6, 10, QLatin1Char('0')), n % 7,
                          nome.isEmpty() ? nome : nome.arg(n), n % 2 == 0, QStringLiteral("Pcd")));
    }
    return lista;
}

// The ids of the rows of `modelo` whose shown names hold `texto`, each name folded on its own.
QStringList idsQueContem(const VagasModel& modelo, const QString& texto) {
    const QString agulha = FiltroDeVagas::dobrar(texto);
    QStringList ids;
    for (int linha = 0; linha < modelo.rowCount(); ++linha) {
        if (FiltroDeVagas::dobrar(modelo.mostrada(linha).name()).contains(agulha)) {
            ids.append(modelo.mostrada(linha).id());
        }
    }
    return ids;
}

QStringList idsDoFiltro(const VagasFiltradas& filtradas) {
    QStringList ids;
    for (int linha = 0; linha < filtradas.rowCount(); ++linha) {
        ids.append(filtradas.index(linha, 0).data(Role::IdRole).toString());
    }
    return ids;
}

QString descrever(const ParkingSpaceModel& v) {
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(v.id(), QString::number(v.floor()), v.name(), v.isOccupied() ? QStringLiteral("ocupada") : QStringLiteral("livre"), v.type());
}

}  // namespace

class TstModelosDeVagas : public QObject {
    Q_OBJECT
private slots:
    // A seeded random run of what the screen does to its models, checked after every step
    // against the plain reading above: every row and role of the spaces, the rows the
    // criteria let through, and the grid's cells.
    void randomRunKeepsTheThreeModelsTrue() {
        Pilha p;
        Referencia ref;
        // Loads whose request left and whose reply has not come; entries discarded that may
        // still be on their way.
        struct Carga {
            QList<ParkingSpaceModel> lista;
            quint64 marca;
            qsizetype aceitasAntes;
        };
        std::vector<Carga> cargas;
        std::vector<Referencia::Entrada> enviadas;
        std::mt19937 acaso(20261216);
        auto sorteio = [&](int n) { return static_cast<int>(acaso() % static_cast<unsigned>(n)); };
        const QStringList tipos{QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd"),
                                QStringLiteral("Moto"), QStringLiteral("electric")};
        const QStringList nomes{QStringLiteral("Vaga %1"), QStringLiteral("Coberta é %1"), QStringLiteral("Setor B %1")};
        auto novaVaga = [&](const QString& id, const QString& nome) {
            return vaga(id, sorteio(4) - 1, nome, sorteio(2) == 1, tipos.at(sorteio(tipos.size())));
        };
        // Ids come from a pool bigger than a list, so edits also reach spaces not shown.
        auto idAoAcaso = [&] { return QStringLiteral("v%1").arg(sorteio(60)); };
        auto nomeDe = [&](const QString& id) { return nomes.at(id.mid(1).toInt() % nomes.size()).arg(id.mid(1)); };
        const QList<Criterios> criterios{
            Criterios{},
            Criterios{QStringLiteral("1"), std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt},
            Criterios{QStringLiteral("COBERTA E"), std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt},
            Criterios{QString(), ParkingSpaceKind::Kind::Other, FiltroDeVagas::Status::Todos, std::nullopt},
            Criterios{QString(), std::nullopt, FiltroDeVagas::Status::Livre, std::nullopt},
            Criterios{QStringLiteral("vaga"), ParkingSpaceKind::Kind::Electric, FiltroDeVagas::Status::Ocupada, 0},
            Criterios{QString(), std::nullopt, FiltroDeVagas::Status::Todos, 2},
        };

        for (int passo = 0; passo < 2500; ++passo) {
            QString feito;
            switch (sorteio(10)) {
            case 0: {  // a load: up to 80 spaces, in the grid's order as the screen gives them
                QList<ParkingSpaceModel> lista;
                const int n = sorteio(6) == 0 ? 0 : sorteio(80);
                for (int i = 0; i < n; ++i) {
                    const QString id = QStringLiteral("v%1").arg(i);
                    lista.append(novaVaga(id, nomeDe(id)));
                }
                switch (sorteio(3)) {
                case 0: {  // at once; the reply's order remembered, and made ready in idle moments
                    ref.carregar(lista, ref.aceitas.size());
                    p.modelo.carregar(lista);
                    std::vector<int> posicoes(static_cast<size_t>(lista.size()));
                    std::iota(posicoes.begin(), posicoes.end(), 0);
                    p.modelo.lembrarOrdemDaResposta(std::move(posicoes));
                    QCoreApplication::processEvents();
                    feito = QStringLiteral("carregar %1").arg(n);
                    break;
                }
                case 1:  // its request leaves now, with what the API holds now; the reply comes later
                    cargas.push_back(Carga{lista, p.modelo.comecarCarga(), ref.aceitas.size()});
                    feito = QStringLiteral("começar carga %1").arg(n);
                    break;
                default: {  // a reply comes, or the load fails
                    if (cargas.empty()) {
                        continue;
                    }
                    const size_t k = static_cast<size_t>(sorteio(static_cast<int>(cargas.size())));
                    const Carga carga = cargas.at(k);
                    cargas.erase(cargas.begin() + static_cast<std::ptrdiff_t>(k));
                    if (sorteio(4) == 0) {
                        p.modelo.cargaSemLista(carga.marca);
                        feito = QStringLiteral("carga sem lista");
                    } else if (ref.carregado && sorteio(2) == 0) {
                        // the same location read again: some of its values changed there
                        QList<ParkingSpaceModel> lista = carga.lista;
                        if (!lista.isEmpty() && sorteio(3) == 0) {  // a space renamed there
                            ParkingSpaceModel& v = lista[sorteio(static_cast<int>(lista.size()))];
                            v = vaga(v.id(), v.floor(), v.name() + QStringLiteral(" coberta"), v.isOccupied(), v.type());
                        }
                        if (sorteio(2) == 0) {
                            std::shuffle(lista.begin(), lista.end(), acaso);
                        }
                        ref.atualizar(lista, carga.aceitasAntes);
                        p.modelo.atualizar(lista, carga.marca);
                        feito = QStringLiteral("ler de novo %1").arg(lista.size());
                    } else {
                        ref.carregar(carga.lista, carga.aceitasAntes);
                        p.modelo.carregar(carga.lista, carga.marca);
                        feito = QStringLiteral("terminar carga %1").arg(carga.lista.size());
                    }
                    break;
                }
                }
                break;
            }
            case 1:
                if (sorteio(4) == 0) {
                    ref.confirmadas.clear();
                    ref.alteradas.clear();
                    ref.carregado = false;
                    p.modelo.limpar();
                    feito = QStringLiteral("limpar");
                    break;
                }
                [[fallthrough]];
            case 2:
            case 3: {  // one edit
                const QString id = idAoAcaso();
                const ParkingSpaceModel v = novaVaga(id, nomeDe(id));
                p.modelo.editar(v);
                ref.editar(v, p.modelo.pendentes().numeros().last());
                feito = QStringLiteral("editar ") + descrever(v);
                break;
            }
            case 4: {  // a bulk edit or an import
                QList<ParkingSpaceModel> lote;
                for (int i = sorteio(100); i > 0; --i) {
                    const QString id = idAoAcaso();
                    lote.append(novaVaga(id, nomeDe(id)));
                }
                p.modelo.editar(lote);
                const QList<quint64>& numeros = p.modelo.pendentes().numeros();
                for (qsizetype i = 0; i < lote.size(); ++i) {
                    ref.editar(lote.at(i), numeros.at(numeros.size() - lote.size() + i));
                }
                feito = QStringLiteral("editar %1").arg(lote.size());
                break;
            }
            case 5:
            case 6: {  // the API accepts an entry (the oldest, mostly, as a save sends them)
                if (sorteio(8) == 0 && !enviadas.empty()) {
                    // one sent, then discarded while on its way
                    const auto at = enviadas.begin() + sorteio(static_cast<int>(enviadas.size()));
                    const Referencia::Entrada e = *at;
                    enviadas.erase(at);
                    ref.aceitar(e.numero, e.vaga);
                    p.modelo.aceitar(e.numero, e.vaga);
                    feito = QStringLiteral("aceitar descartada ") + descrever(e.vaga);
                    break;
                }
                if (ref.pendentes.empty()) {
                    continue;
                }
                const size_t k = sorteio(3) == 0 ? static_cast<size_t>(sorteio(static_cast<int>(ref.pendentes.size()))) : 0;
                const Referencia::Entrada e = ref.pendentes.at(k);
                std::erase_if(enviadas, [&](const Referencia::Entrada& x) { return x.numero == e.numero; });
                ref.aceitar(e.numero, e.vaga);
                p.modelo.aceitar(e.numero, e.vaga);
                feito = QStringLiteral("aceitar %1").arg(e.numero);
                break;
            }
            case 7: {  // the API refuses a space's request
                if (ref.pendentes.empty()) {
                    continue;
                }
                const QString id = ref.pendentes.at(static_cast<size_t>(sorteio(static_cast<int>(ref.pendentes.size())))).vaga.id();
                const QString motivo = QStringLiteral("andar inválido %1").arg(passo);
                ref.recusas[id] = motivo;
                p.modelo.recusar(id, motivo);
                feito = QStringLiteral("recusar ") + id;
                break;
            }
            case 8:
                for (const Referencia::Entrada& e : ref.pendentes) {
                    if (enviadas.size() < 20) {
                        enviadas.push_back(e);
                    }
                }
                if (sorteio(3) == 0) {
                    ref.pendentes.clear();
                    ref.recusas.clear();
                    ref.bases.clear();
                    ref.conflitos.clear();
                    p.modelo.descartar();
                    feito = QStringLiteral("descartar tudo");
                } else {
                    const QString id = idAoAcaso();
                    ref.retirarDaVaga(id);
                    p.modelo.descartar(id);
                    feito = QStringLiteral("descartar ") + id;
                }
                break;
            default: {
                p.filtradas.setCriterios(criterios.at(sorteio(criterios.size())));
                feito = QStringLiteral("critérios");
                break;
            }
            }
            const QString onde = QStringLiteral("passo %1: %2").arg(passo).arg(feito);

            // The spaces, every role.
            QCOMPARE(p.modelo.carregado(), ref.carregado);
            QCOMPARE(p.modelo.rowCount(), ref.confirmadas.size());
            QCOMPARE(p.modelo.pendentes().size(), qsizetype(ref.pendentes.size()));
            for (int linha = 0; linha < ref.confirmadas.size(); ++linha) {
                const QModelIndex i = p.modelo.index(linha);
                const ParkingSpaceModel& esperada = ref.mostrada(linha);
                const QString& id = esperada.id();
                const bool pendente = ref.pendente(id);
                const auto recusa = ref.recusas.find(id);
                const QString textoDaRecusa = pendente && recusa != ref.recusas.end() ? recusa->second : QString();
                QVERIFY2(descrever(p.modelo.mostrada(linha)) == descrever(esperada), qPrintable(onde + QStringLiteral(": ") + descrever(p.modelo.mostrada(linha)) + QStringLiteral(" != ") + descrever(esperada)));
                QVERIFY2(descrever(p.modelo.confirmada(linha)) == descrever(ref.confirmadas.at(linha)), qPrintable(onde));
                QCOMPARE(i.data(Qt::DisplayRole).toString(), esperada.name());
                QCOMPARE(i.data(Role::IdRole).toString(), id);
                QCOMPARE(i.data(Role::AndarRole).toLongLong(), esperada.floor());
                QCOMPARE(i.data(Role::TipoRole).toString(), esperada.type());
                QCOMPARE(i.data(Role::OcupadaRole).toBool(), esperada.isOccupied());
                QVERIFY2(i.data(Role::PendenteRole).toBool() == pendente, qPrintable(onde + QStringLiteral(" ") + id));
                QVERIFY2(i.data(Role::RecusaRole).toString() == textoDaRecusa, qPrintable(onde + QStringLiteral(" ") + id));
                QCOMPARE(i.data(Role::RecusaRole).toString().isNull(), textoDaRecusa.isNull());
                const auto conflito = ref.conflitos.find(id);
                QVERIFY2(i.data(Role::ConflitoRole).toString() ==
                             (pendente && conflito != ref.conflitos.end() ? VagasModel::textoDoConflito(conflito->second) : QString()),
                         qPrintable(onde + QStringLiteral(" conflito ") + id));
                QVERIFY2(i.data(Role::AlteradaRole).toBool() == ref.alteradas.at(static_cast<size_t>(linha)),
                         qPrintable(onde + QStringLiteral(" alterada ") + id));
            }
            int ocupadas = 0;
            for (int linha = 0; linha < ref.confirmadas.size(); ++linha) {
                ocupadas += ref.mostrada(linha).isOccupied();
            }
            QVERIFY2(p.modelo.resumo().total() == ref.confirmadas.size(), qPrintable(onde));
            QVERIFY2(p.modelo.resumo().ocupadas() == ocupadas, qPrintable(onde));

            // The rows the criteria let through, in the grid's order.
            QStringList esperadas;
            for (int linha = 0; linha < ref.confirmadas.size(); ++linha) {
                if (Referencia::aceita(p.filtradas.criterios(), ref.mostrada(linha))) {
                    esperadas.append(ref.confirmadas.at(linha).id());
                }
            }
            QStringList filtradas;
            for (int linha = 0; linha < p.filtradas.rowCount(); ++linha) {
                filtradas.append(p.filtradas.index(linha, 0).data(Role::IdRole).toString());
            }
            QVERIFY2(filtradas == esperadas, qPrintable(onde + QStringLiteral(": ") + filtradas.join(u' ') + QStringLiteral(" != ") + esperadas.join(u' ')));

            // The grid: four columns, row by row, empty cells after the last space.
            const int n = static_cast<int>(esperadas.size());
            QCOMPARE(p.grade.rowCount(), (n + 3) / 4);
            for (int celula = 0; celula < p.grade.rowCount() * 4; ++celula) {
                const QModelIndex c = p.grade.index(celula / 4, celula % 4);
                if (celula < n) {
                    QCOMPARE(c.data(Role::IdRole).toString(), esperadas.at(celula));
                    QCOMPARE(p.grade.flags(c), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                } else {
                    QVERIFY(!c.data(Role::IdRole).isValid());
                    QCOMPARE(p.grade.flags(c), Qt::NoItemFlags);
                }
            }
        }
    }

    // The exact rows and roles of a small list through an edit, a refusal, an acceptance and
    // a discard, with the signals a view relies on: an edit changes its own row only.
    void anEditChangesItsRowAndItsMarks() {
        Pilha p;
        p.modelo.carregar({vaga(QStringLiteral("a"), 0, QStringLiteral("Vaga 1"), false, QStringLiteral("Electric")),
                           vaga(QStringLiteral("b"), 1, QStringLiteral("Vaga 2"), true, QStringLiteral("Pcd")),
                           vaga(QStringLiteral("c"), 2, QStringLiteral("Vaga 3"), false, QStringLiteral("Moto"))});
        QSignalSpy mudou(&p.modelo, &QAbstractItemModel::dataChanged);
        QSignalSpy redesenho(&p.modelo, &QAbstractItemModel::modelReset);

        p.modelo.editar(vaga(QStringLiteral("b"), 3, QStringLiteral("Vaga 2"), false, QStringLiteral("Combustion")));
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(mudou.at(0).at(0).toModelIndex(), p.modelo.index(1));
        QCOMPARE(mudou.at(0).at(1).toModelIndex(), p.modelo.index(1));
        const QModelIndex b = p.modelo.index(1);
        QCOMPARE(b.data(Role::AndarRole).toLongLong(), 3);
        QCOMPARE(b.data(Role::TipoRole).toString(), QStringLiteral("Combustion"));
        QCOMPARE(b.data(Role::PendenteRole).toBool(), true);
        QCOMPARE(b.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Vaga 2, Livre, alteração pendente"));
        QCOMPARE(b.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Combustão, andar 3"));
        QCOMPARE(p.modelo.index(2).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Moto, andar 2"));
        QCOMPARE(p.modelo.confirmada(1).floor(), 1);

        p.modelo.recusar(QStringLiteral("b"), QStringLiteral("andar não existe"));
        QCOMPARE(b.data(Role::RecusaRole).toString(), QStringLiteral("andar não existe"));
        QCOMPARE(b.data(Qt::ToolTipRole).toString(), QStringLiteral("Vaga 2: recusada: andar não existe"));
        QCOMPARE(b.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Vaga 2, Livre, alteração recusada: andar não existe"));

        p.modelo.aceitar(p.modelo.pendentes().numeros().first(), p.modelo.pendentes().registros().first());
        QCOMPARE(b.data(Role::PendenteRole).toBool(), false);
        QVERIFY(b.data(Role::RecusaRole).toString().isNull());
        QCOMPARE(p.modelo.confirmada(1).floor(), 3);
        QCOMPARE(b.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Vaga 2, Livre"));
        QCOMPARE(redesenho.size(), 0);
    }

    // A read of the same list again touches only what changed: an unchanged read sends no
    // signal about rows; a changed space sends its own row; the marks of the read before go
    // with a row each; nothing is reset, and an acceptance that came after the read began
    // wins over its older reply.
    void aReadAgainShowsOnlyWhatChanged() {
        Pilha p;
        QList<ParkingSpaceModel> lista;
        for (int i = 0; i < 6; ++i) {
            lista.append(vaga(QStringLiteral("v%1").arg(i), 0, QStringLiteral("Vaga %1").arg(i), false, QStringLiteral("Pcd")));
        }
        p.modelo.carregar(lista);
        QSignalSpy mudou(&p.modelo, &QAbstractItemModel::dataChanged);
        QSignalSpy redesenho(&p.modelo, &QAbstractItemModel::modelReset);
        QSignalSpy lida(&p.modelo, &VagasModel::leituraAplicada);

        p.modelo.atualizar(lista, p.modelo.comecarCarga());
        QCOMPARE(mudou.size(), 0);
        QCOMPARE(lida.size(), 1);
        QCOMPARE(p.modelo.alteradas(), 0);

        QList<ParkingSpaceModel> depois = lista;
        depois[4] = vaga(QStringLiteral("v4"), 0, QStringLiteral("Vaga 4"), true, QStringLiteral("Pcd"));
        depois[1] = vaga(QStringLiteral("v1"), 0, QStringLiteral("Vaga 1"), true, QStringLiteral("Pcd"));
        const quint64 marca = p.modelo.comecarCarga();
        // v1 saved by us after the read left: what the API accepted is newer than the reply.
        p.modelo.editar(vaga(QStringLiteral("v1"), 5, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd")));
        p.modelo.aceitar(p.modelo.pendentes().numeros().last(), p.modelo.pendentes().registros().last());
        mudou.clear();
        p.modelo.atualizar(depois, marca);
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(mudou.at(0).at(0).toModelIndex(), p.modelo.index(4));
        QCOMPARE(mudou.at(0).at(1).toModelIndex(), p.modelo.index(4));
        QCOMPARE(p.modelo.alteradas(), 1);
        QCOMPARE(p.modelo.confirmada(1).floor(), 5);
        QVERIFY(!p.modelo.confirmada(1).isOccupied());
        QVERIFY(p.modelo.index(4).data(Role::AlteradaRole).toBool());
        QCOMPARE(p.modelo.resumo().ocupadas(), 1);

        mudou.clear();
        depois[1] = p.modelo.confirmada(1);  // what the API holds now
        p.modelo.atualizar(depois, p.modelo.comecarCarga());
        QCOMPARE(mudou.size(), 1);  // only the mark of v4 goes
        QCOMPARE(mudou.at(0).at(0).toModelIndex(), p.modelo.index(4));
        QVERIFY(!p.modelo.index(4).data(Role::AlteradaRole).toBool());
        QCOMPARE(redesenho.size(), 0);
    }

    // The proxy filters an edited row by itself: a row that leaves or enters the criteria is
    // removed or inserted where it belongs, and the other rows stay.
    void anEditedRowLeavesAndEntersTheFilter() {
        Pilha p;
        QList<ParkingSpaceModel> lista;
        for (int i = 0; i < 8; ++i) {
            lista.append(vaga(QStringLiteral("v%1").arg(i), 0, QStringLiteral("Vaga %1").arg(i), i % 2 == 1, QStringLiteral("Pcd")));
        }
        p.modelo.carregar(lista);
        p.filtradas.setCriterios(Criterios{QString(), std::nullopt, FiltroDeVagas::Status::Livre, std::nullopt});
        auto ids = [&] {
            QStringList r;
            for (int i = 0; i < p.filtradas.rowCount(); ++i) {
                r.append(p.filtradas.index(i, 0).data(Role::IdRole).toString());
            }
            return r;
        };
        QCOMPARE(ids(), QStringLiteral("v0 v2 v4 v6").split(u' '));
        QSignalSpy saiu(&p.filtradas, &QAbstractItemModel::rowsRemoved);
        QSignalSpy entrou(&p.filtradas, &QAbstractItemModel::rowsInserted);
        QSignalSpy novoArranjo(&p.filtradas, &QAbstractItemModel::layoutChanged);

        p.modelo.editar(vaga(QStringLiteral("v2"), 0, QStringLiteral("Vaga 2"), true, QStringLiteral("Pcd")));
        QCOMPARE(ids(), QStringLiteral("v0 v4 v6").split(u' '));
        QCOMPARE(saiu.size(), 1);
        QCOMPARE(saiu.at(0).at(1).toInt(), 1);

        p.modelo.editar(vaga(QStringLiteral("v5"), 0, QStringLiteral("Vaga 5"), false, QStringLiteral("Pcd")));
        QCOMPARE(ids(), QStringLiteral("v0 v4 v5 v6").split(u' '));
        QCOMPARE(entrou.size(), 1);
        QCOMPARE(entrou.at(0).at(1).toInt(), 2);
        QCOMPARE(novoArranjo.size(), 0);

        QCOMPARE(saiu.size(), 1);
    }

    // A change of many rows (a bulk edit, an import) is filtered as a whole: one new layout,
    // however scattered the rows that leave.
    void aLargeChangeIsFilteredAtOnce() {
        Pilha p;
        QList<ParkingSpaceModel> lista;
        for (int i = 0; i < 200; ++i) {
            lista.append(vaga(QStringLiteral("v%1").arg(i), 0, QStringLiteral("Vaga %1").arg(i), i % 2 == 1, QStringLiteral("Pcd")));
        }
        p.modelo.carregar(lista);
        p.filtradas.setCriterios(Criterios{QString(), std::nullopt, FiltroDeVagas::Status::Livre, std::nullopt});
        QCOMPARE(p.filtradas.rowCount(), 100);
        QSignalSpy saiu(&p.filtradas, &QAbstractItemModel::rowsRemoved);
        QSignalSpy novoArranjo(&p.filtradas, &QAbstractItemModel::layoutChanged);

        // Every fourth space becomes occupied: 50 scattered rows leave.
        QList<ParkingSpaceModel> lote;
        for (int i = 0; i < 200; i += 4) {
            lote.append(vaga(QStringLiteral("v%1").arg(i), 0, QStringLiteral("Vaga %1").arg(i), true, QStringLiteral("Pcd")));
        }
        p.modelo.editar(lote);
        QCOMPARE(p.filtradas.rowCount(), 50);
        QCOMPARE(p.filtradas.index(0, 0).data(Role::IdRole).toString(), QStringLiteral("v2"));
        QCOMPARE(p.filtradas.index(49, 0).data(Role::IdRole).toString(), QStringLiteral("v198"));
        QCOMPARE(saiu.size(), 0);
        QCOMPARE(novoArranjo.size(), 1);
        QCOMPARE(p.grade.rowCount(), 13);
    }

    // The names of a new list are folded in the event loop's idle passes, a slice at a time;
    // a search typed after any number of them (before the first slice, between two, after the
    // last) finds the rows whose names hold its text, and so do the keystrokes after it.
    void aSearchFindsTheSameWhateverTheIdleFoldingDid() {
        const QList<ParkingSpaceModel> lista = listaLonga();
        const QStringList digitados{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("ão 12"),
                                    QStringLiteral("2"), QStringLiteral("ÇA"), QStringLiteral("ström 4 Ç"),
                                    QStringLiteral("\U0001F697 3")};
        for (const int passagens : {0, 1, 2, 3, 4, 5, 8}) {
            VagasModel modelo;
            VagasFiltradas filtradas(&modelo);
            modelo.carregar(lista);
            for (int i = 0; i < passagens; ++i) {
                QCoreApplication::processEvents();
            }
            for (const QString& texto : digitados) {
                filtradas.setCriterios(Criterios{texto, std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt});
                QVERIFY2(idsDoFiltro(filtradas) == idsQueContem(modelo, texto),
                         qPrintable(QStringLiteral("after %1 passes: \"%2\"").arg(passagens).arg(texto)));
            }
            QVERIFY(!idsDoFiltro(filtradas).isEmpty());
        }
    }

    // A new list while the last one is being folded, and a read again that moves rows (spaces
    // gone, spaces new, in runs) or renames spaces, are folded anew, by their new places: the
    // search finds the rows of the list shown now, whether it comes before, amid or after the
    // folding, or was set all along.
    void aNewListOrMovedRowsAreFoldedAnewByTheirPlaces() {
        const QString texto = QStringLiteral("ão 1");
        const Criterios busca{texto, std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt};
        for (const bool buscandoAntes : {false, true}) {
            for (const int passagens : {0, 2, 5}) {
                const QString onde = QStringLiteral("%1 passes, search %2").arg(passagens).arg(buscandoAntes ? QStringLiteral("set before") : QStringLiteral("after"));
                VagasModel modelo;
                VagasFiltradas filtradas(&modelo);
                if (buscandoAntes) {
                    filtradas.setCriterios(busca);
                }
                const auto passar = [passagens] {
                    for (int i = 0; i < passagens; ++i) {
                        QCoreApplication::processEvents();
                    }
                };
                const auto conferir = [&](const char* depois) {
                    if (!buscandoAntes) {
                        passar();
                        filtradas.setCriterios(busca);
                    }
                    QVERIFY2(idsDoFiltro(filtradas) == idsQueContem(modelo, texto), qPrintable(onde + QStringLiteral(", after ") + QLatin1String(depois)));
                    QVERIFY(!idsDoFiltro(filtradas).isEmpty());
                    filtradas.setCriterios(buscandoAntes ? busca : Criterios{});
                };

                modelo.carregar(listaLonga());
                passar();
                modelo.carregar(listaLonga(1));  // another list: every name one place further
                conferir("a new list");

                // Read again: 60 spaces gone, some in runs, and 40 new ones, each at its place.
                QList<ParkingSpaceModel> lida = listaLonga(1);
                const qsizetype passo = lida.size() / 70;
                for (int i = 0; i < 60; ++i) {
                    lida.removeAt(i % 3 == 0 ? i * passo : i * passo - 1);
                }
                for (int i = 0; i < 40; ++i) {
                    lida.append(vaga(QStringLiteral("v%1b").arg(i * 1200, 6, 10, QLatin1Char('0')), 0,
                                     QStringLiteral("Nova São João %1").arg(i), false, QStringLiteral("Pcd")));
                }
                modelo.carregar(listaLonga(1));
                passar();
                modelo.atualizar(lida, modelo.comecarCarga());
                QCOMPARE(modelo.rowCount(), lida.size());
                conferir("a read again that moved rows");

                // Read again: the same spaces, some renamed in place.
                QList<ParkingSpaceModel> renomeada = lida;
                for (int i = 0; i < renomeada.size(); i += 97) {
                    const ParkingSpaceModel& v = renomeada.at(i);
                    renomeada[i] = vaga(v.id(), v.floor(), QStringLiteral("Vão 1%1").arg(i), v.isOccupied(), v.type());
                }
                passar();
                modelo.atualizar(renomeada, modelo.comecarCarga());
                conferir("a read again that renamed spaces");
            }
        }
    }

    // An acceptance of a request sent before a read brought the space's new name: the API
    // holds the name sent again, and the search finds the space by it.
    void anAcceptedRequestWithAnOlderNameIsSearchedByIt() {
        Pilha p;
        const ParkingSpaceModel antes = vaga(QStringLiteral("s1"), 0, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd"));
        const ParkingSpaceModel outra = vaga(QStringLiteral("s2"), 0, QStringLiteral("Vaga 2"), false, QStringLiteral("Pcd"));
        p.modelo.carregar({antes, outra});
        const ParkingSpaceModel enviada = vaga(QStringLiteral("s1"), 0, QStringLiteral("Vaga 1"), true, QStringLiteral("Pcd"));
        p.modelo.editar(enviada);
        const quint64 numero = p.modelo.pendentes().numeros().constFirst();
        // Renamed on the API meanwhile; the edit follows it.
        p.modelo.atualizar({vaga(QStringLiteral("s1"), 0, QStringLiteral("Coberta 1"), false, QStringLiteral("Pcd")), outra},
                           p.modelo.comecarCarga());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        p.filtradas.setCriterios(Criterios{QStringLiteral("coberta"), std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt});
        QCOMPARE(idsDoFiltro(p.filtradas), QStringList{QStringLiteral("s1")});

        p.modelo.aceitar(numero, enviada);
        QCOMPARE(p.modelo.mostrada(0).name(), QStringLiteral("Vaga 1"));
        QCOMPARE(idsDoFiltro(p.filtradas), QStringList());
        p.filtradas.setCriterios(Criterios{QStringLiteral("vaga 1"), std::nullopt, FiltroDeVagas::Status::Todos, std::nullopt});
        QCOMPARE(idsDoFiltro(p.filtradas), QStringList{QStringLiteral("s1")});
    }

    // A request that got no answer may have been applied; only a read that began after it was
    // lost can tell. One begun before (its reply may be older than the request) leaves the
    // space pending with its mark, and says a read is still awaited.
    void aReadBegunBeforeALostRequestCannotSettleIt() {
        VagasModel vagas;
        const ParkingSpaceModel antes = vaga(QStringLiteral("s1"), 0, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd"));
        const ParkingSpaceModel enviada = vaga(QStringLiteral("s1"), 5, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd"));
        vagas.carregar({antes});
        vagas.editar(enviada);
        const quint64 numero = vagas.pendentes().numeros().constFirst();
        const quint64 lidaAntes = vagas.comecarCarga();  // a read leaves, then the request is lost
        vagas.desconhecer(numero);
        QVERIFY(vagas.esperaLeitura(lidaAntes));
        vagas.atualizar({antes}, lidaAntes);  // read by the API before the request came
        QVERIFY(vagas.index(0).data(Role::DesconhecidoRole).toBool());
        QVERIFY(vagas.index(0).data(Role::PendenteRole).toBool());
        QVERIFY(vagas.esperaLeitura(lidaAntes));

        const quint64 lidaDepois = vagas.comecarCarga();
        QVERIFY(!vagas.esperaLeitura(lidaDepois));
        vagas.atualizar({enviada}, lidaDepois);  // the API holds what was sent: accepted
        QVERIFY(!vagas.index(0).data(Role::PendenteRole).toBool());
        QVERIFY(!vagas.index(0).data(Role::DesconhecidoRole).toBool());
        QCOMPARE(vagas.confirmada(0).floor(), 5);
        QVERIFY(!vagas.esperaLeitura(lidaAntes));
    }
};

QTEST_MAIN(TstModelosDeVagas)
#include "tst_modelos_de_vagas.moc"
