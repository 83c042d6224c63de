#pragma once

#include "widgets/VagaDelegate.h"

// The cell of the reservation screen's grid: the cell of VagaDelegate, plus
// - for a selected space, a tinted background, an accent frame and a check mark in the
//   bottom-left corner;
// - for a space with an edit still to be saved, a folded corner at the top right and the
//   word "pendente" under the status; when the API refused its last request, the corner is
//   red and the word is "recusada" (the API's message is the cell's tooltip); in conflict
//   with another person's change, purple and "conflito"; when its request got no answer,
//   grey and "resultado desconhecido";
// - for a space that changed on the API since the read before, a blue ring at the top left.
// The marks are shapes and words, not colour alone.
class VagaMarcasDelegate : public VagaDelegate {
    Q_OBJECT
public:
    explicit VagaMarcasDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
