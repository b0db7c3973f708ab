// Chooses between the forced-update screen, the signed-out screens and the
// signed-in frame, and empties the cache whenever the session ends.
import type { Session } from "@supabase/auth-js";
import { useQueryClient } from "@tanstack/react-query";
import { lazy, Suspense, useEffect, useState } from "react";
import { setBranchHeader } from "../data/api";
import { authClient } from "../data/authClient";
import { useOutdated } from "../data/outdated";
import { SignedOutRoutes } from "../auth/SignedOutRoutes";
import { LoadingScreen } from "../ui/screens";
import { OutdatedScreen } from "./OutdatedScreen";
import { useRecovery } from "./recovery";

const SignedInFrame = lazy(async () => ({ default: (await import("./SignedInFrame")).SignedInFrame }));

export function AuthGate() {
  const outdated = useOutdated();
  const { recovering } = useRecovery();
  const queryClient = useQueryClient();
  const [session, setSession] = useState<Session | null | undefined>(undefined);

  useEffect(() => {
    let live = true;
    authClient
      .getSession()
      .then(({ data }) => live && setSession((known) => (known === undefined ? data.session : known)))
      .catch(() => live && setSession((known) => (known === undefined ? null : known)));
    const { data } = authClient.onAuthStateChange((_event, next) => {
      if (!live) return;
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
  }, [queryClient]);

  if (outdated) return <OutdatedScreen />;
  if (session === undefined) return <LoadingScreen />;
  if (!session || recovering) return <SignedOutRoutes session={session} />;
  return (
    <Suspense fallback={<LoadingScreen />}>
      <SignedInFrame userId={session.user.id} />
    </Suspense>
  );
}
