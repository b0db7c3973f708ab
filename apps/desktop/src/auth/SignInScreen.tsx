import { useState } from "react";
import { Link, useNavigate } from "react-router-dom";
import { authClient } from "../data/authClient";
import { Button, FormError, TextField } from "../ui/FormKit";
import { AuthCard } from "./AuthCard";
import { authFailureText } from "./failure";
import { authTexts } from "./texts";

export function SignInScreen() {
  const navigate = useNavigate();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const incomplete = !email || !password;

  const submit = async () => {
    if (waiting || incomplete) return;
    setError(null);
    setWaiting(true);
    try {
      // Trimmed only: the service compares addresses without regard to case.
      const { error: failure } = await authClient.signInWithPassword({ email: email.trim(), password });
      if (failure) setError(authFailureText(failure));
    } catch (failure) {
      setError(authFailureText(failure));
    } finally {
      setWaiting(false);
    }
  };

  return (
    <AuthCard subtitle={authTexts.tagline} onSubmit={() => void submit()}>
      <TextField
        label={authTexts.email}
        type="email"
        autoComplete="username"
        autoFocus
        value={email}
        onChange={setEmail}
      />
      <TextField
        label={authTexts.password}
        type="password"
        autoComplete="current-password"
        value={password}
        onChange={setPassword}
      />
      <FormError text={error} />
      <Button type="submit" disabled={waiting || incomplete}>
        {waiting ? authTexts.signingIn : authTexts.signIn}
      </Button>
      <div className="auth-links">
        <Link className="auth-link" to="/sign-up">
          {authTexts.toSignUp}
        </Link>
        <button
          type="button"
          className="auth-link"
          onClick={() => navigate("/forgot?email=" + encodeURIComponent(email.trim()))}
        >
          {authTexts.forgot}
        </button>
      </div>
    </AuthCard>
  );
}
