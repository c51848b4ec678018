#pragma once

#include "widgets/admin_screen.h"

class QLineEdit;

// The location form. Nothing typed here is read: "Cadastrar" only opens a new
// GerenciamentoDeReserva above this screen, which keeps its typed texts below it.
class LocalizacaoCadastro : public AdminScreen {
    Q_OBJECT

public:
    explicit LocalizacaoCadastro(QWidget *parent = nullptr);

private:
    QWidget *_buildBody();
    void _cadastrar();

    QLineEdit *_tempoLRField;
    QLineEdit *_taxaReservaField;
    QLineEdit *_nomeLocalizacaoField;
    QLineEdit *_addressField;
    QLineEdit *_taxaCancelamentoField;
    QLineEdit *_taxaCustoHoraField;
};
