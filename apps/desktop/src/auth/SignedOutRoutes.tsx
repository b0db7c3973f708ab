// The screens of a signed-out user (or of one finishing a password reset).
import type { Session } from "@supabase/auth-js";
import { Navigate, Route, Routes } from "react-router-dom";
import { PasswordResetScreen } from "./PasswordResetScreen";
import { SignInScreen } from "./SignInScreen";
import { SignUpScreen } from "./SignUpScreen";

export function SignedOutRoutes({ session }: { session: Session | null }) {
  return (
    <Routes>
      <Route path="/" element={<SignInScreen />} />
      <Route path="/sign-up" element={<SignUpScreen />} />
      <Route path="/forgot" element={<PasswordResetScreen session={session} />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
