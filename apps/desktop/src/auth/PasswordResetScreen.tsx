// Setting a new password with the code the authentication service e-mails. While
// the code is verified and the password saved, the recovery flag keeps this
// screen up although the verified code has already made a session.
import type { Session } from "@supabase/auth-js";
import { useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { authClient } from "../data/authClient";
import { useRecovery } from "../data/recovery";
import { Button, FormError, markOf, TextField, useFocusFirstInvalid, withoutMark } from "../ui/FormKit";
import { checkEmail, checkReset, type FieldMessages } from "./accountForms";
import { AuthCard } from "./AuthCard";
import { authFailureText } from "./failure";
import { authTexts } from "./texts";

type Field = "email" | "code" | "password";

export function PasswordResetScreen({ session }: { session: Session | null }) {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { setRecovering } = useRecovery();
  const [codeSent, setCodeSent] = useState(false);
  const [email, setEmail] = useState(() => params.get("email") ?? "");
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [messages, setMessages] = useState<FieldMessages<Field>>({});
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { formRef, refused } = useFocusFirstInvalid();
  const edit = (key: Field, set: (text: string) => void) => (text: string) => {
    set(text);
    setMessages((old) => withoutMark(old, key));
  };

  const sendCode = async () => {
    const checked = checkEmail(email);
    setMessages(checked.ok ? {} : checked.messages);
    setError(null);
    if (!checked.ok) {
      refused();
      return;
    }
    setWaiting(true);
    try {
      const { error: failure } = await authClient.resetPasswordForEmail(checked.value);
      if (failure) setError(authFailureText(failure));
      else setCodeSent(true);
    } catch (failure) {
      setError(authFailureText(failure));
    } finally {
      setWaiting(false);
    }
  };

  const savePassword = async () => {
    const checked = checkReset({ email, code, password });
    setMessages(checked.ok ? {} : checked.messages);
    setError(null);
    if (!checked.ok) {
      refused();
      return;
    }
    setWaiting(true);
    setRecovering(true);
    let signedIn = Boolean(session);
    try {
      if (!signedIn) {
        const verified = await authClient.verifyOtp({
          email: checked.value.email,
          token: checked.value.code,
          type: "recovery",
        });
        if (verified.error) {
          setRecovering(false);
          setError(authFailureText(verified.error));
          return;
        }
        signedIn = true;
      }
      // A failure here keeps the verified session, so the next try only resends the password.
      const { error: failure } = await authClient.updateUser({ password: checked.value.password });
      if (failure) {
        setError(authFailureText(failure));
        return;
      }
      setRecovering(false);
      navigate("/");
    } catch (failure) {
      // Without a verified session nothing may hold the signed-out screens back.
      if (!signedIn) setRecovering(false);
      setError(authFailureText(failure));
    } finally {
      setWaiting(false);
    }
  };

  const back = async () => {
    if (session) await authClient.signOut().catch(() => undefined);
    setRecovering(false);
    navigate("/");
  };

  return (
    <AuthCard
      title={authTexts.resetTitle}
      subtitle={codeSent ? authTexts.resetEnter : authTexts.resetAsk}
      formRef={formRef}
      onSubmit={() => void (waiting ? undefined : codeSent ? savePassword() : sendCode())}
    >
      <TextField
        label={authTexts.email}
        type="email"
        autoComplete="username"
        autoFocus={!codeSent}
        value={email}
        onChange={edit("email", setEmail)}
        {...markOf(messages, "email")}
      />
      {codeSent && (
        <>
          <TextField
            label={authTexts.code}
            mono
            inputMode="numeric"
            autoComplete="one-time-code"
            maxLength={10}
            autoFocus
            value={code}
            onChange={edit("code", setCode)}
            {...markOf(messages, "code")}
          />
          <TextField
            label={authTexts.newPassword}
            type="password"
            autoComplete="new-password"
            placeholder={authTexts.passwordPlaceholder}
            value={password}
            onChange={edit("password", setPassword)}
            {...markOf(messages, "password")}
          />
        </>
      )}
      <FormError text={error} />
      <Button type="submit" disabled={waiting}>
        {codeSent ? authTexts.savePassword : authTexts.sendCode}
      </Button>
      <div className="auth-links">
        <button type="button" className="auth-link" onClick={() => void back()}>
          {authTexts.backToSignIn}
        </button>
      </div>
    </AuthCard>
  );
}
