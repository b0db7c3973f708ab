// The screens of a signed-out user (or of one finishing a password reset).
import type { Session } from "@supabase/auth-js";
import { lazy, Suspense } from "react";
import { Navigate, Route, Routes } from "react-router-dom";
import { LoadingScreen } from "../ui/screens";
import { SignInScreen } from "./SignInScreen";

// Sign-up and the reset (with the form rules they share) load when first opened.
const SignUpScreen = lazy(async () => ({ default: (await import("./SignUpScreen")).SignUpScreen }));
const PasswordResetScreen = lazy(async () => ({
  default: (await import("./PasswordResetScreen")).PasswordResetScreen,
}));

export function SignedOutRoutes({ session }: { session: Session | null }) {
  return (
    <Suspense fallback={<LoadingScreen />}>
      <Routes>
        <Route path="/" element={<SignInScreen />} />
        <Route path="/sign-up" element={<SignUpScreen />} />
        <Route path="/forgot" element={<PasswordResetScreen session={session} />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Routes>
    </Suspense>
  );
}
