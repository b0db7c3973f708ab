// The signed-in frame: status screens while the shop loads, onboarding for a user
// without a shop, else the sidebar beside the screen routes.
import { useEffect } from "react";
import { Navigate, Route, Routes, useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { sessionNotRememberedText, takeSessionNotRememberedNotice } from "../data/sessionStorage";
import { useShopContext, type ReadyShop } from "../data/shop";
import { OnboardingScreen } from "../auth/OnboardingScreen";
import { RowLinkNavigation } from "../ui/RowLink";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { ToastStack } from "../ui/ToastStack";
import { showToast } from "../ui/toasts";
import { navItems } from "./navItems";
import { screenFor } from "./screens";
import { useScreenScroll } from "./screenScroll";
import { Sidebar } from "./Sidebar";

export function ShellLayout() {
  const shop = useShopContext();
  if (shop.status === "loading") return <LoadingScreen />;
  if (shop.status === "error") return <ErrorScreen message={errorMessage(shop.error)} retry={shop.retry} />;
  if (shop.status === "none") return <OnboardingScreen />;
  return (
    <Routes>
      <Route path="/new-shop" element={<AddShop />} />
      <Route path="*" element={<ShellFrame shop={shop} />} />
    </Routes>
  );
}

function AddShop() {
  const navigate = useNavigate();
  return <OnboardingScreen addMode={{ done: () => navigate("/") }} />;
}

function ShellFrame({ shop }: { shop: ReadyShop }) {
  const items = navItems(shop.modules, shop.role);
  useScreenScroll();
  // Signed in without a keyring: said once per run.
  useEffect(() => {
    if (takeSessionNotRememberedNotice()) showToast({ ok: false, title: sessionNotRememberedText });
  }, []);
  return (
    <div className="shell">
      <Sidebar items={items} />
      {/* A new shop builds every screen anew: no form of the old shop keeps its entries or its key. */}
      <main className="content" key={shop.shopId}>
        <RowLinkNavigation>
          <Routes>
            {items.map((item) =>
              item.path === "/" ? (
                <Route key={item.path} path="/" element={screenFor(item)} />
              ) : (
                <Route key={item.path} path={`${item.path}/:id?/:mode?`} element={screenFor(item)} />
              ),
            )}
            <Route path="*" element={<Navigate to="/" replace />} />
          </Routes>
        </RowLinkNavigation>
      </main>
      <ToastStack />
    </div>
  );
}
