#include "payments/windows/registration.h"

#include "payments/windows/payments_window.h"
#include "shell/windows/main_window.h"

namespace payments {

void register_windows(shell::Program& program) {
  program.menu.add("收购入库", "付款记账", [](shell::MainWindow& main) {
    PaymentsWindow window(main.station(), &main);
    main.station().dialogs().run_modal(window);
  });
}

}  // namespace payments
