import { useState } from "react";
import { Link } from "react-router-dom";
import { authClient } from "../data/authClient";
import { openExternal, privacyPageUrl } from "../data/links";
import { accountFormTexts } from "../domain/vocabulary";
import { Button, FormError, markOf, TextField, useFocusFirstInvalid, withoutMark } from "../ui/FormKit";
import { checkSignUp, nameFieldLimit, type FieldMessages, type SignUpInput } from "./accountForms";
import { AuthCard } from "./AuthCard";
import { authFailureText } from "./failure";
import { authTexts } from "./texts";

const empty: SignUpInput = { firstName: "", lastName: "", email: "", password: "", passwordAgain: "", phone: "" };

export function SignUpScreen() {
  const [input, setInput] = useState(empty);
  const [messages, setMessages] = useState<FieldMessages<keyof SignUpInput>>({});
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { formRef, refused } = useFocusFirstInvalid();
  const field = (key: keyof SignUpInput) => ({
    value: input[key],
    onChange: (text: string) => {
      setInput((old) => ({ ...old, [key]: text }));
      // A message is about the value it was given; it goes once the value changes.
      setMessages((old) => withoutMark(old, key));
    },
    ...markOf(messages, key),
  });

  const submit = async () => {
    if (waiting) return;
    const checked = checkSignUp(input);
    setMessages(checked.ok ? {} : checked.messages);
    setError(null);
    if (!checked.ok) {
      refused();
      return;
    }
    const { email, password, fullName, phone } = checked.value;
    setWaiting(true);
    try {
      const { data, error: failure } = await authClient.signUp({
        email,
        password,
        options: { data: { full_name: fullName, ...(phone ? { phone } : {}) } },
      });
      // With a session the gate takes over; without one the address awaits confirmation.
      if (failure) setError(authFailureText(failure));
      else if (!data.session) setError(accountFormTexts.confirmationRequired);
    } catch (failure) {
      setError(authFailureText(failure));
    } finally {
      setWaiting(false);
    }
  };

  return (
    <AuthCard wide title={authTexts.signUp} formRef={formRef} onSubmit={() => void submit()}>
      <div className="auth-row">
        <TextField
          label={authTexts.firstName}
          required
          autoFocus
          autoComplete="given-name"
          maxLength={nameFieldLimit(input.lastName)}
          {...field("firstName")}
        />
        <TextField
          label={authTexts.lastName}
          required
          autoComplete="family-name"
          maxLength={nameFieldLimit(input.firstName)}
          {...field("lastName")}
        />
      </div>
      <TextField label={authTexts.email} required type="email" autoComplete="email" {...field("email")} />
      <div className="auth-row">
        <TextField
          label={authTexts.password}
          required
          type="password"
          autoComplete="new-password"
          placeholder={authTexts.passwordPlaceholder}
          {...field("password")}
        />
        <TextField
          label={authTexts.passwordAgain}
          required
          type="password"
          autoComplete="new-password"
          {...field("passwordAgain")}
        />
      </div>
      <TextField
        label={authTexts.phone}
        type="tel"
        autoComplete="tel"
        placeholder={authTexts.phonePlaceholder}
        {...field("phone")}
      />
      <FormError text={error} />
      <Button type="submit" disabled={waiting}>
        {authTexts.signUp}
      </Button>
      <p className="auth-note">
        {authTexts.privacyBefore}
        <button type="button" className="auth-link" onClick={() => openExternal(privacyPageUrl)}>
          {authTexts.privacyLink}
        </button>
        {authTexts.privacyAfter}
      </p>
      <div className="auth-links">
        <Link className="auth-link" to="/">
          {authTexts.toSignIn}
        </Link>
      </div>
    </AuthCard>
  );
}
