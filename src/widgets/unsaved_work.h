#pragma once

#include <QString>

// A screen that can hold work the user has not saved yet. Before the window closes, or the session
// ends, it asks every screen on its stacks (widgets/leave_confirmation); a screen says what it
// holds in its own words, so the window needs to know no screen.
//
// Usage, in a screen:
//     class GerenciamentoDeReserva : public AdminScreen, public UnsavedWork {
//         QString unsavedWork() const override;   // "" while everything is saved
//     };
class UnsavedWork {
public:
    // What is not saved, as one sentence for the user (for example "As alterações de 2 vagas ainda
    // não foram salvas."), or an empty text when nothing is.
    virtual QString unsavedWork() const = 0;

protected:
    ~UnsavedWork() = default;
};
