// A small stand-in frame until the app-frame screens arrive: the foundation's
// set-up, the mount order of the finished program, sign-in, the shop and branch
// pickers, and sign-out.
import "@fontsource/plus-jakarta-sans/400.css";
import "@fontsource/plus-jakarta-sans/500.css";
import "@fontsource/plus-jakarta-sans/600.css";
import "@fontsource/plus-jakarta-sans/700.css";
import "@fontsource/plus-jakarta-sans/800.css";
import "@fontsource/ibm-plex-mono/500.css";
import type { Session } from "@supabase/auth-js";
import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { createContext, StrictMode, useContext, useEffect, useState, type FormEvent, type ReactNode } from "react";
import { createRoot } from "react-dom/client";
import { createBrowserRouter, RouterProvider } from "react-router-dom";
import { memberRoleLabels } from "./domain/vocabulary";
import { apiClient, setBranchHeader, unwrapResponse } from "./data/api";
import { authClient } from "./data/authClient";
import { authErrorMessage, errorMessage, networkText } from "./data/errors";
import { useOutdated } from "./data/outdated";
import { teamKeys } from "./data/queryKeys";
import { ShopProvider, useShopContext, type ReadyShop } from "./data/shop";
import { Button, FormError, TextField } from "./ui/FormKit";
import { Card } from "./ui/pieces";
import { ErrorScreen, LoadingScreen, MessageScreen } from "./ui/screens";
import { ThemeProvider } from "./ui/theme/ThemeProvider";

const texts = {
  tagline: "Telefoncu ve teknik servis yönetimi",
  email: "E-posta",
  password: "Şifre",
  signIn: "Giriş yap",
  signingIn: "Giriş yapılıyor…",
  signOut: "Çıkış yap",
  switchShop: "İşletme değiştir",
  branch: "Şube",
  allBranches: "Tüm şubeler",
  outdatedTitle: "Güncelleme gerekli",
  outdatedBody: "Tamrel'nun bu sürümü artık desteklenmiyor. Devam etmek için yeni sürüme güncelleyin.",
  noShop: "Henüz bir işletmeniz yok.",
  team: "Ekip",
};

const queryClient = new QueryClient({
  defaultOptions: { queries: { retry: 1, refetchOnWindowFocus: true } },
});

/** Shared by the gate and the password-reset screen; memory only. */
const RecoveryContext = createContext<{ recovering: boolean; setRecovering: (on: boolean) => void }>({
  recovering: false,
  setRecovering: () => {},
});

function RecoveryProvider({ children }: { children: ReactNode }) {
  const [recovering, setRecovering] = useState(false);
  return <RecoveryContext.Provider value={{ recovering, setRecovering }}>{children}</RecoveryContext.Provider>;
}

function AuthGate() {
  const outdated = useOutdated();
  const { recovering } = useContext(RecoveryContext);
  const [session, setSession] = useState<Session | null | undefined>(undefined);

  useEffect(() => {
    let live = true;
    void authClient.getSession().then(({ data }) => live && setSession(data.session));
    const { data } = authClient.onAuthStateChange((_event, next) => {
      setSession(next);
      if (!next) {
        // Nothing of the previous user may stay behind.
        setBranchHeader(null);
        queryClient.clear();
      }
    });
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, []);

  if (outdated) return <MessageScreen title={texts.outdatedTitle} body={texts.outdatedBody} />;
  if (session === undefined) return <LoadingScreen />;
  if (!session || recovering) return <SignInScreen />;
  return (
    <ShopProvider key={session.user.id}>
      <ShellLayout />
    </ShopProvider>
  );
}

function SignInScreen() {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (waiting || !email || !password) return;
    setError(null);
    setWaiting(true);
    const { error: failure } = await authClient.signInWithPassword({ email: email.trim(), password });
    setWaiting(false);
    if (failure) setError(authErrorMessage(failure) ?? networkText);
  }

  return (
    <form noValidate onSubmit={submit} style={{ maxWidth: 420, margin: "12vh auto", display: "grid", gap: 14 }}>
      <h1 style={{ margin: 0, color: "var(--primary)" }}>Tamrel</h1>
      <p style={{ margin: 0, color: "var(--ink2)" }}>{texts.tagline}</p>
      <TextField label={texts.email} type="email" autoComplete="username" autoFocus value={email} onChange={setEmail} />
      <TextField label={texts.password} type="password" autoComplete="current-password" value={password} onChange={setPassword} />
      <FormError text={error} />
      <Button type="submit" disabled={waiting || !email || !password}>
        {waiting ? texts.signingIn : texts.signIn}
      </Button>
    </form>
  );
}

function ShellLayout() {
  const shop = useShopContext();
  if (shop.status === "loading") return <LoadingScreen />;
  if (shop.status === "error") return <ErrorScreen message={errorMessage(shop.error)} retry={shop.retry} />;
  if (shop.status === "none") {
    return (
      <MessageScreen body={texts.noShop}>
        <SignOutButton />
      </MessageScreen>
    );
  }
  return <SignedInView shop={shop} />;
}

function SignOutButton() {
  return (
    <Button kind="ghost" onClick={() => void authClient.signOut()}>
      {texts.signOut}
    </Button>
  );
}

function SignedInView({ shop }: { shop: ReadyShop }) {
  const [switchError, setSwitchError] = useState<string | null>(null);

  function chooseShop(shopId: string) {
    setSwitchError(null);
    shop.pickShop(shopId).catch((error: unknown) => setSwitchError(errorMessage(error)));
  }

  return (
    <div style={{ display: "flex", minHeight: "100vh" }}>
      <aside style={{ width: 248, padding: 20, borderRight: "1px solid var(--line)", display: "grid", gap: 12, alignContent: "start" }}>
        <strong style={{ color: "var(--primary)", fontSize: 20 }}>Tamrel</strong>
        <label style={{ display: "grid", gap: 4 }}>
          {texts.switchShop}
          <select value={shop.shopId} onChange={(event) => chooseShop(event.target.value)}>
            {shop.shops.map((m) => (
              <option key={m.shopId} value={m.shopId}>
                {m.shopName}
              </option>
            ))}
          </select>
        </label>
        <FormError text={switchError} />
        {shop.branches.length > 1 && (
          <label style={{ display: "grid", gap: 4 }}>
            {texts.branch}
            <select
              value={shop.branch?.id ?? "all"}
              onChange={(event) => shop.pickBranch(event.target.value === "all" ? null : event.target.value)}
            >
              <option value="all">{texts.allBranches}</option>
              {shop.branches.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.name}
                </option>
              ))}
            </select>
          </label>
        )}
        <div style={{ marginTop: 24 }}>
          <div data-testid="user-email" style={{ overflow: "hidden", textOverflow: "ellipsis" }}>
            {shop.email}
          </div>
          <div style={{ color: "var(--ink2)" }}>{memberRoleLabels[shop.role]}</div>
        </div>
        <SignOutButton />
      </aside>
      <main className="content" style={{ padding: "28px 36px", flex: 1 }}>
        <h1 data-testid="shop-name" style={{ marginTop: 0 }}>
          {shop.shopName}
          {shop.branch && shop.branches.length > 1 ? ` · ${shop.branch.name}` : ""}
        </h1>
        {shop.role !== "staff" && <TeamCard shopId={shop.shopId} />}
      </main>
    </div>
  );
}

/** A shop-scoped query, so a switch visibly loads afresh. */
function TeamCard({ shopId }: { shopId: string }) {
  const team = useQuery({
    queryKey: teamKeys.shop(shopId),
    queryFn: () =>
      unwrapResponse<{ members: { id: string; name: string; role: "owner" | "manager" | "staff" }[] }>(
        apiClient.v1.shops[":shopId"].members.$get({ param: { shopId } }),
      ),
  });
  return (
    <Card title={texts.team}>
      {team.isPending && <LoadingScreen />}
      {team.isError && <FormError text={errorMessage(team.error)} />}
      <ul data-testid="team">
        {team.data?.members.map((m) => (
          <li key={m.id}>
            {m.name} · {memberRoleLabels[m.role]}
          </li>
        ))}
      </ul>
    </Card>
  );
}

const router = createBrowserRouter([
  {
    path: "*",
    element: (
      <RecoveryProvider>
        <AuthGate />
      </RecoveryProvider>
    ),
  },
]);

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ThemeProvider>
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </ThemeProvider>
  </StrictMode>,
);
document.documentElement.dataset.ready = "1";
