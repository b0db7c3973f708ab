// Whether a password reset is finishing: it keeps the signed-out screens up while
// the verified code has already made a session. Memory only.
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

interface RecoveryValue {
  recovering: boolean;
  setRecovering: (on: boolean) => void;
}

const RecoveryContext = createContext<RecoveryValue>({ recovering: false, setRecovering: () => {} });

export function RecoveryProvider({ children }: { children: ReactNode }) {
  const [recovering, setRecovering] = useState(false);
  const value = useMemo(() => ({ recovering, setRecovering }), [recovering]);
  return <RecoveryContext.Provider value={value}>{children}</RecoveryContext.Provider>;
}

export function useRecovery(): RecoveryValue {
  return useContext(RecoveryContext);
}
